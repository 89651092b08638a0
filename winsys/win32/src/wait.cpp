// SPDX-License-Identifier: MIT
// Waiting on the message queue and a waitable timer; the due frame after each pass.
#include "wait.h"

#include <algorithm>
#include <string>
#include <utility>

namespace winsys::win32 {
namespace {

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
constexpr DWORD CREATE_WAITABLE_TIMER_HIGH_RESOLUTION = 0x00000002;
#endif

}  // namespace

base::Result<WaitableTimer> WaitableTimer::make() {
    HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                          TIMER_ALL_ACCESS);
    if (timer != nullptr) return WaitableTimer(timer, false);
    timer = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
    if (timer == nullptr) {
        const auto error = static_cast<int>(GetLastError());
        return base::failure("the Win32 presenter could not create its waitable timer (error " +
                                 std::to_string(error) + ")",
                             error);
    }
    return WaitableTimer(timer, timeBeginPeriod(1) == TIMERR_NOERROR);
}

WaitableTimer::WaitableTimer(WaitableTimer&& other) noexcept
    : m_timer(std::exchange(other.m_timer, nullptr)),
      m_finerPeriod(std::exchange(other.m_finerPeriod, false)) {}

WaitableTimer::~WaitableTimer() {
    if (m_timer != nullptr) CloseHandle(m_timer);
    if (m_finerPeriod) timeEndPeriod(1);
}

NativeWait::NativeWait(FramePacer::Clock now, AttachedCore& core, NativeInput& input,
                       FramePacer& frames, NativeLoopTicks& nativeLoop, WaitableTimer timer)
    : m_now(std::move(now)),
      m_core(core),
      m_input(input),
      m_frames(frames),
      m_nativeLoop(nativeLoop),
      m_timer(std::move(timer)) {}

void NativeWait::tickInNativeLoop() {
    for (int i = 0; i < 16 && m_core.system != nullptr && m_core.system->dispatchOne(); ++i) {
    }
    m_frames.runDue();
}

bool NativeWait::pump() {
    bool any = false;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
        any = true;
        if (message.message == WM_QUIT) {
            // As a dialog's own loop does: the program is to end, so every modal run ends.
            if (m_core.system != nullptr) m_core.system->quitModalRuns();
            continue;
        }
        if (m_input.takenByCore(message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    m_frames.runDue();
    return any;
}

void NativeWait::takePending() {
    // Inside a native loop the queue is the loop's: a button release taken from it would leave
    // a drag without its end.
    if (m_nativeLoop.active()) {
        m_frames.runDue();
    } else {
        pump();
    }
}

void NativeWait::wait(std::optional<Nanoseconds> deadline) {
    if (pump()) return;
    std::optional<Nanoseconds> wake = deadline;
    if (const auto frame = m_frames.nextFrame(); frame && (!wake || *frame < *wake)) wake = frame;
    DWORD count = 0;
    if (wake) {
        const Nanoseconds left = *wake - m_now();
        if (left.count() <= 0) {
            m_frames.runDue();
            return;
        }
        // Relative, in 100 ns units.
        LARGE_INTEGER due;
        due.QuadPart = -std::max<LONGLONG>(1, left.count() / 100);
        if (SetWaitableTimer(m_timer.handle(), &due, 0, nullptr, nullptr, FALSE) != FALSE)
            count = 1;
    }
    const HANDLE timer = m_timer.handle();
    MsgWaitForMultipleObjectsEx(count, count != 0 ? &timer : nullptr, INFINITE, QS_ALLINPUT,
                                MWMO_INPUTAVAILABLE);
    pump();
}

}  // namespace winsys::win32
