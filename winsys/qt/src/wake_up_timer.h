// A wake-up of the Qt event loop at an exact moment of the steady clock.
#pragma once

#include <QSocketNotifier>
#include <chrono>
#include <memory>

namespace winsys::qt {

// Qt's own timers count whole milliseconds, which makes a 2 ms period drift by up to one; a
// timerfd on the steady clock's CLOCK_MONOTONIC wakes the loop within microseconds instead.
class WakeUpTimer {
  public:
    WakeUpTimer();  // throws std::system_error when the kernel gives no timer
    ~WakeUpTimer();
    WakeUpTimer(const WakeUpTimer&) = delete;
    WakeUpTimer& operator=(const WakeUpTimer&) = delete;

    // The loop wakes at `deadline` (a steady_clock time since its epoch), at once if it passed.
    void arm(std::chrono::nanoseconds deadline);
    void disarm();

  private:
    void set(std::chrono::nanoseconds deadline);

    int m_fd = -1;
    std::chrono::nanoseconds m_armed{0};  // the deadline set now; 0 when disarmed
    std::unique_ptr<QSocketNotifier> m_notifier;
};

}  // namespace winsys::qt
