// SPDX-License-Identifier: MIT
// How the Qt presenter's waits end at an exact moment of the steady clock.
#pragma once

#include <chrono>
#include <memory>

namespace winsys::qt {

// Qt's own timers count whole milliseconds, which makes a 2 ms period drift by up to one; a
// wake-up ends the event loop's wait within microseconds of the deadline instead.
class WakeUp {
  public:
    virtual ~WakeUp() = default;
    // The loop wakes at `deadline` (a steady_clock time since its epoch), at once if it passed.
    virtual void arm(std::chrono::nanoseconds deadline) = 0;
    virtual void disarm() = 0;
};

// On glib's main loop (Qt's usual one on Linux) the loop's own poll waits for the deadline, with
// no extra file or system call; on any other event dispatcher a timerfd wakes it.
std::unique_ptr<WakeUp> makeWakeUp();

}  // namespace winsys::qt
