// SPDX-License-Identifier: MIT
// How the Qt presenter's waits end at an exact moment of the steady clock: on glib's main loop
// by its own poll, on any other event dispatcher by a timerfd.
#pragma once

#include <QSocketNotifier>
#include <chrono>
#include <memory>

#include "base/result.h"

struct _GMainContext;
struct _GSource;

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

// The one for the event dispatcher that Qt runs on: GlibWakeUp on glib's main loop (Qt's usual
// one on Linux), with no extra file or system call; TimerfdWakeUp on any other. Fails when the
// kernel gives no timer for the latter.
base::Result<std::unique_ptr<WakeUp>> makeWakeUp();

// glib rounds its poll timeout to whole milliseconds; this replaces the default context's poll
// function with one that waits no longer than the deadline (ppoll), and a source that is ready
// from the deadline on ends the loop's pass. One may exist at a time: the poll function has no
// room for a pointer back to it.
class GlibWakeUp final : public WakeUp {
  public:
    GlibWakeUp();  // throws std::logic_error while another one exists
    ~GlibWakeUp() override;
    GlibWakeUp(const GlibWakeUp&) = delete;
    GlibWakeUp& operator=(const GlibWakeUp&) = delete;

    void arm(std::chrono::nanoseconds deadline) override;
    void disarm() override;

  private:
    _GMainContext* m_context;  // the main thread's, which Qt's dispatcher iterates
    _GSource* m_source;
};

// A timerfd on the steady clock's CLOCK_MONOTONIC, watched by a socket notifier: one more file in
// the loop's poll and one system call a wait.
class TimerfdWakeUp final : public WakeUp {
  public:
    // The wake-up on a new timerfd, or the failure that says why the kernel gave none.
    static base::Result<std::unique_ptr<TimerfdWakeUp>> start();
    ~TimerfdWakeUp() override;
    TimerfdWakeUp(const TimerfdWakeUp&) = delete;
    TimerfdWakeUp& operator=(const TimerfdWakeUp&) = delete;

    void arm(std::chrono::nanoseconds deadline) override;
    void disarm() override;

  private:
    explicit TimerfdWakeUp(int fd);
    void set(std::chrono::nanoseconds deadline);

    int m_fd = -1;
    std::chrono::nanoseconds m_armed{0};  // the deadline set now; 0 when disarmed
    std::unique_ptr<QSocketNotifier> m_notifier;
};

}  // namespace winsys::qt
