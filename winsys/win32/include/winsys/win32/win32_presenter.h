// SPDX-License-Identifier: MIT
// The Win32 presenter: each of the core's top-level windows as a native window, its controls as
// BUTTON and STATIC children. docs/architecture.md (The Windows build) says what it shows and how
// it is cut: window mirror, input, wait, frame pacing, as the Qt presenter is.
//
// Does not:
// - grey out a top-level window that the core disabled for a modal run (it is disabled
//   natively, which leaves its controls' look alone); a disabled control is greyed.
// - let a window be resized, or use the core's screen position before the window is first
//   shown: it is centred over its owner, or on the screen, then.
// - run the platform's own move loop: the core's keyboard move runs instead.
// - tick while a native modal loop runs (a menu open, a title bar dragged) at more than a window
//   timer's rate (10 ms at the least).
#pragma once

#include <memory>
#include <string>

#include "base/result.h"
#include "winsys/presenter.h"

namespace winsys::win32 {

class WaitableTimer;

class Win32Presenter final : public Presenter {
  public:
    // Registers the window class and makes the wait's timer; there can be only one
    // Win32Presenter at a time. Fails with one line when the system refuses either.
    static base::Result<std::unique_ptr<Win32Presenter>> start(const std::string& programName);
    ~Win32Presenter() override;
    Win32Presenter(const Win32Presenter&) = delete;
    Win32Presenter& operator=(const Win32Presenter&) = delete;

    // The native window (an HWND) that shows a window or control, null when there is none.
    void* nativeWindow(WindowHandle window) const;

    void attach(WindowSystem* system) override;
    void waitForInput(std::optional<Nanoseconds> deadline) override;
    void takePendingInput() override;
    FontMetrics measureFont(const Font& font) override;
    int textWidth(const Window& control) override;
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
    Win32Presenter(const std::string& programName, WaitableTimer timer);

    struct State;
    std::unique_ptr<State> m_state;
};

// Shows a message box with `text` under `caption`, before any window exists.
void showStartupErrorBox(const std::string& caption, const std::string& text);

}  // namespace winsys::win32
