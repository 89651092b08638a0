// SPDX-License-Identifier: MIT
// The Win32 presenter's wait: the message queue and a waitable timer together, to the deadline
// of the core's next tick or the next check-state frame, whichever comes first.
#pragma once

#include <windows.h>

#include <optional>

#include "base/result.h"
#include "input.h"
#include "native_loop_ticks.h"
#include "winsys/attached_core.h"
#include "winsys/frame_pacer.h"

namespace winsys::win32 {

// SetTimer would clamp a 2 ms period to 10 ms: a wait sleeps on a high-resolution waitable timer
// where the system has one, otherwise on a plain one with the system's timer period brought down
// to a millisecond while the timer lives.
class WaitableTimer {
  public:
    // The timer, or the failure that says the system gives none.
    static base::Result<WaitableTimer> make();
    ~WaitableTimer();
    WaitableTimer(WaitableTimer&& other) noexcept;
    WaitableTimer& operator=(WaitableTimer&&) = delete;
    WaitableTimer(const WaitableTimer&) = delete;
    WaitableTimer& operator=(const WaitableTimer&) = delete;

    HANDLE handle() const { return m_timer; }

  private:
    WaitableTimer(HANDLE timer, bool finerPeriod) : m_timer(timer), m_finerPeriod(finerPeriod) {}

    HANDLE m_timer = nullptr;
    bool m_finerPeriod = false;
};

// The wait is MsgWaitForMultipleObjectsEx on the timer and the message queue. After each pass
// through the queue the frame pacer makes the frame that is due, if one is.
class NativeWait {
  public:
    using Nanoseconds = FramePacer::Nanoseconds;

    // `now`: the presenter's clock, which deadlines are given on.
    NativeWait(FramePacer::Clock now, AttachedCore& core, NativeInput& input, FramePacer& frames,
               NativeLoopTicks& nativeLoop, WaitableTimer timer);
    NativeWait(const NativeWait&) = delete;
    NativeWait& operator=(const NativeWait&) = delete;

    // Returns once the waiting messages are dispatched, or when `deadline` has passed.
    void wait(std::optional<Nanoseconds> deadline);
    // Dispatches the messages that are waiting, without waiting for any.
    void takePending();
    // The core's due messages (ticks, paints, what it posted), as its own loop would dispatch
    // them, from inside a native loop; a few at a time, so that the native loop's mouse and keys
    // keep flowing.
    void tickInNativeLoop();

  private:
    // Dispatches every message that is waiting, then the due frame; true when there was one.
    bool pump();

    FramePacer::Clock m_now;
    AttachedCore& m_core;
    NativeInput& m_input;
    FramePacer& m_frames;
    NativeLoopTicks& m_nativeLoop;
    WaitableTimer m_timer;
};

}  // namespace winsys::win32
