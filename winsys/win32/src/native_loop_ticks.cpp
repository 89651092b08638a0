// SPDX-License-Identifier: MIT
// The window timer that keeps the core's ticks going while a native modal loop has the queue.
#include "native_loop_ticks.h"

#include <windows.h>

namespace winsys::win32 {
namespace {

// An id no window of ours uses for a timer of its own: the core's timers never reach Windows.
constexpr UINT_PTR kTimerId = 0x5154;

}  // namespace

void NativeLoopTicks::enter(HWND window) {
    if (m_depth++ > 0) return;
    m_window = window;
    SetTimer(window, kTimerId, USER_TIMER_MINIMUM, nullptr);
}

void NativeLoopTicks::leave() {
    if (m_depth == 0 || --m_depth > 0) return;
    KillTimer(m_window, kTimerId);
    m_window = nullptr;
}

void NativeLoopTicks::windowGone(HWND window) {
    if (m_depth == 0 || window != m_window) return;
    m_depth = 0;
    m_window = nullptr;
}

bool NativeLoopTicks::isOurs(HWND window, std::uintptr_t id) const {
    return m_depth > 0 && window == m_window && id == kTimerId;
}

}  // namespace winsys::win32
