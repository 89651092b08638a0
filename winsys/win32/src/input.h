// SPDX-License-Identifier: MIT
// The input of the presenter's native windows, for the core: keys and presses taken from the
// message loop before any window sees them, and what the top-level windows' procedure hears.
#pragma once

#include <windows.h>

#include <functional>

#include "native_loop_ticks.h"
#include "window_mirror.h"
#include "winsys/attached_core.h"

namespace winsys::win32 {

class NativeInput {
  public:
    // `tickInNativeLoop`: the core's due messages, run from inside a native modal loop.
    NativeInput(AttachedCore& core, WindowMirror& mirror, NativeLoopTicks& nativeLoop,
                std::function<void()> tickInNativeLoop)
        : m_core(core),
          m_mirror(mirror),
          m_nativeLoop(nativeLoop),
          m_tickInNativeLoop(std::move(tickInNativeLoop)) {}

    // A message the core takes before any window sees it; true when it is not to be dispatched.
    bool takenByCore(const MSG& message);
    // A message to one of our top-level windows, `handle` in the core, while a core is attached.
    LRESULT topLevelMessage(HWND hwnd, WindowHandle handle, UINT message, WPARAM wParam,
                            LPARAM lParam);

  private:
    AttachedCore& m_core;
    WindowMirror& m_mirror;
    NativeLoopTicks& m_nativeLoop;
    std::function<void()> m_tickInNativeLoop;
};

}  // namespace winsys::win32
