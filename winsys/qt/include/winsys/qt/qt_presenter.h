// SPDX-License-Identifier: MIT
// The Qt 6 Widgets presenter: each of the core's top-level windows as a real Qt window, on any Qt
// platform (xcb, wayland, offscreen). docs/architecture.md (winsys/qt/) says what it shows and how
// it is cut: window mirror, input, wait, frame pacing, display start.
//
// Does not:
// - grey out a top-level window that the core disabled for a modal run (the core drops its
//   input); a disabled control is greyed.
// - draw while minimised: drawIcon and eraseIconBackground do nothing, the window manager shows
//   the window icon instead.
// - let a window be resized (WS_THICKFRAME included), or use the core's screen position before
//   the window is first shown: it is centred over its owner, or on the screen, then.
// - read the process's command line: Qt gets only the program name, so Qt's own options such as
//   -platform change nothing; its environment variables (QT_QPA_PLATFORM, ...) still apply.
#pragma once

#include <memory>
#include <string>

#include "base/result.h"
#include "winsys/presenter.h"

class QWidget;

namespace winsys::qt {

class QtPresenter final : public Presenter {
  public:
    // Makes the process's QApplication and the presenter on it; there can be only one at a time.
    // Fails, before any QApplication exists, when none of the displays Qt would try opens (no
    // DISPLAY or WAYLAND_DISPLAY, or a server that is not there): the failure is one line naming
    // the displays tried, without the program's name in front. A platform plugin that fails
    // anyway (one that is not installed) ends the process: one line, exit status 1.
    static base::Result<std::unique_ptr<QtPresenter>> start(const std::string& programName);
    ~QtPresenter() override;
    QtPresenter(const QtPresenter&) = delete;
    QtPresenter& operator=(const QtPresenter&) = delete;

    // The widget that shows a window or control, null when there is none: for tests and tools.
    QWidget* widget(WindowHandle window) const;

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
    explicit QtPresenter(const std::string& programName);

    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace winsys::qt
