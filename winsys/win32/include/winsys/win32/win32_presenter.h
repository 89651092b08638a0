// SPDX-License-Identifier: MIT
// The Win32 presenter: each of the core's top-level windows as a native window.
//
// Supports:
// - one native top-level window per top-level window: caption, title bar with the system menu
//   and the close box (minimise and maximise boxes only for WS_MINIMIZEBOX / WS_MAXIMIZEBOX), a
//   fixed client area of the core's size, owned windows owned natively; each window is centred
//   over its owner, or on the screen, the first time it is shown.
// - native BUTTON and STATIC children at the core's pixel rectangles, in the template's font:
//   push buttons, check boxes (always BS_CHECKBOX: a click goes to the core, which toggles),
//   SS_LEFT / SS_CENTER / SS_RIGHT / SS_NOPREFIX texts and SS_ICON statics with the core's images.
// - the font measured as the core converts dialog units: the average width of "A..Za..z" and
//   the text metric's height, of the font made at the point size for the screen's resolution.
// - input reported to the core only, taken from the message loop before any window sees it:
//   Enter, Escape, Space, Tab, Shift+Tab, the arrows, the Menu key, Shift+F10, right presses;
//   clicks of the native buttons; the close box, Alt+F4 and the native system menu's commands
//   as WM_SYSCOMMAND; minimise and restore; where the window was moved to. Mouse presses on a
//   window that takes no input do not reach its controls.
// - the system menu: the core's popup through TrackPopupMenu, and the window's own system menu
//   (Alt+Space, the title bar) rebuilt from the core's items each time it opens.
// - big and small window icons from the core's icons.
// - painting while minimised: a native paint makes the core paint, and drawIcon and
//   eraseIconBackground draw on the window.
// - a native window destroyed by someone else: the core hears of it and closes the window.
// - waiting on a waitable timer (high resolution where the system has one) together with the
//   message queue, so a 2 ms timer ticks every 2 ms.
// - check-state changes painted by the core's frame rule (CheckFrames).
// Does not:
// - grey out a top-level window that the core disabled for a modal run (the core drops its
//   input); a disabled control is greyed.
// - run the platform's own move loop: the core's keyboard move runs instead.
// - tick while a native modal loop runs (a menu open, a title bar dragged).
#pragma once

#include <memory>
#include <string>

#include "winsys/presenter.h"

namespace winsys::win32 {

class Win32Presenter final : public Presenter {
  public:
    // Registers the window class; there can be only one Win32Presenter at a time.
    explicit Win32Presenter(const std::string& programName);
    ~Win32Presenter() override;
    Win32Presenter(const Win32Presenter&) = delete;
    Win32Presenter& operator=(const Win32Presenter&) = delete;

    // The native window (an HWND) that shows a window or control, null when there is none.
    void* nativeWindow(WindowHandle window) const;

    void attach(WindowSystem* system) override;
    void waitForInput(std::optional<Nanoseconds> deadline) override;
    void takePendingInput() override;
    FontMetrics measureFont(const Font& font) override;
    void windowCreated(const Window& window) override;
    void windowChanged(const Window& window, Change change) override;
    void windowDestroyed(const Window& window) override;
    void showSystemMenu(const Window& window, const std::vector<MenuItem>& items,
                        std::optional<Point> at) override;
    bool startInteractiveMove(const Window& window) override;
    void eraseIconBackground(const Window& window) override;
    void drawIcon(const Window& window, Point topLeft, IconHandle icon,
                  const std::vector<IconBitmap>& images) override;

  private:
    struct State;
    std::unique_ptr<State> m_state;
};

// Shows a message box with `text` under `caption`, before any window exists.
void showStartupErrorBox(const std::string& caption, const std::string& text);

}  // namespace winsys::win32
