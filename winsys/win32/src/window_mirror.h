// SPDX-License-Identifier: MIT
// The native windows that mirror the core's windows and controls: made, changed and destroyed as
// the core's are, found by the core's handles and by their own.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "native_icons.h"
#include "native_loop_ticks.h"
#include "winsys/attached_core.h"
#include "winsys/frame_pacer.h"
#include "winsys/presenter.h"

namespace winsys::win32 {

// A top-level window is a native window of the presenter's class; its controls are BUTTON and
// STATIC children at the core's rectangles, in the template's font. Every change applies at once
// but a check state, which goes to the frame pacer and reaches the native box in a frame.
class WindowMirror {
  public:
    WindowMirror(HINSTANCE instance, const wchar_t* windowClass, AttachedCore& core,
                 FramePacer& frames, NativeLoopTicks& nativeLoop)
        : m_instance(instance),
          m_windowClass(windowClass),
          m_core(core),
          m_frames(frames),
          m_nativeLoop(nativeLoop) {}
    ~WindowMirror();
    WindowMirror(const WindowMirror&) = delete;
    WindowMirror& operator=(const WindowMirror&) = delete;

    HWND find(WindowHandle handle) const;
    WindowHandle handleOf(HWND hwnd) const;

    void created(const Window& window);
    void changed(const Window& window, Change change);
    void destroyed(const Window& window);
    // Every native window goes, as when the core goes away.
    void destroyAll();
    // The native window is gone without us (someone else destroyed it): its entry goes.
    void forget(WindowHandle handle);

    // A frame's state for a check box.
    void showCheck(WindowHandle control, int check);
    // The native icon of the core's `icon` at `size` pixels, null without one.
    HICON iconFor(IconHandle icon, int size);
    HICON iconFor(IconHandle icon, const std::vector<IconBitmap>& images, int size) {
        return m_icons.get(icon, images, size);
    }
    HFONT fontFor(const Font& font);
    // The focus of an active top-level window to the control the core has given it.
    void applyFocus(WindowHandle handle);
    // Tells the core where the client area of a top-level window is now.
    void reportPosition(WindowHandle handle, HWND hwnd);

    // Inside our own ShowWindow or DestroyWindow: what the native windows report meanwhile is
    // our doing, not the user's or another program's.
    bool applyingState() const { return m_applying > 0; }
    bool destroyingOwn() const { return m_destroying > 0; }

  private:
    void remember(WindowHandle handle, HWND hwnd);
    void destroyNative(HWND hwnd);
    void showIcon(const Window& window, HWND hwnd);
    void placeFirstTime(WindowHandle handle, HWND hwnd);
    void showTopLevel(const Window& window, HWND hwnd);

    HINSTANCE m_instance;
    const wchar_t* m_windowClass;
    AttachedCore& m_core;
    FramePacer& m_frames;
    NativeLoopTicks& m_nativeLoop;
    std::unordered_map<WindowHandle, HWND> m_natives;
    std::unordered_map<HWND, WindowHandle> m_handles;
    std::unordered_set<WindowHandle> m_placed;  // shown before: placed only the first time
    std::map<std::tuple<std::string, int, int, bool>, HFONT> m_fonts;
    NativeIcons m_icons;
    int m_destroying = 0;  // inside our own DestroyWindow
    int m_applying = 0;    // inside our own ShowWindow
};

// The screen position of a window's client area's top-left corner.
POINT clientOrigin(HWND hwnd);

}  // namespace winsys::win32
