// SPDX-License-Identifier: MIT
// The Win32 presenter's wait: the message queue and a waitable timer together, to the deadline
// of the core's next tick or the next check-state frame, whichever comes first.
#pragma once

#include <windows.h>

#include <optional>

#include "input.h"
#include "native_loop_ticks.h"
#include "winsys/attached_core.h"
#include "winsys/frame_pacer.h"

namespace winsys::win32 {

// SetTimer would clamp a 2 ms period to 10 ms: the wait is MsgWaitForMultipleObjectsEx on a
// high-resolution waitable timer where the system has one, otherwise on a plain one with the
// system's timer period brought down to a millisecond while the wait lives. After each pass
// through the queue the frame pacer makes the frame that is due, if one is.
class NativeWait {
  public:
    using Nanoseconds = FramePacer::Nanoseconds;

    // `now`: the presenter's clock, which deadlines are given on. Throws std::runtime_error when
    // the system gives no waitable timer.
    NativeWait(FramePacer::Clock now, AttachedCore& core, NativeInput& input, FramePacer& frames,
               NativeLoopTicks& nativeLoop);
    ~NativeWait();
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
    HANDLE m_timer = nullptr;
    bool m_finerPeriod = false;
};

}  // namespace winsys::win32
