// SPDX-License-Identifier: MIT
// The window timer that keeps the core's ticks going while a native modal loop has the queue.
#pragma once

#include <cstdint>

struct HWND__;

namespace winsys::win32 {

// A move or size by mouse, or a menu the system tracks, runs a message loop of its own inside
// DefWindowProc or TrackPopupMenu: our wait is not called until it ends, so without this the
// port would not be read while the user drags the window or holds a menu open. Such a loop still
// dispatches window timers, so one started at its beginning brings control back to us; its
// granularity (about 10 ms at the least) is coarser than our wait, but the lines keep moving.
class NativeLoopTicks {
  public:
    // A native loop begins on `window`; loops nest (a menu opened from a menu).
    void enter(HWND__* window);
    void leave();
    // `window` is destroyed: a loop on it ends without telling it, and its timer goes with it.
    void windowGone(HWND__* window);
    // Whether a native loop runs: its messages are its own, not ours to take.
    bool active() const { return m_depth > 0; }
    // Whether a WM_TIMER for `window` with `id` is this timer's.
    bool isOurs(HWND__* window, std::uintptr_t id) const;

  private:
    int m_depth = 0;
    HWND__* m_window = nullptr;
};

}  // namespace winsys::win32
