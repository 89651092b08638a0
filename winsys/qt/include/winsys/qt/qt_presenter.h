// SPDX-License-Identifier: MIT
// The Qt 6 Widgets presenter: each of the core's dialogs as a real top-level window.
//
// Supports:
// - one top-level QWidget per top-level window: caption, fixed client size from the core's
//   rectangle, title bar with system menu and close button only (minimise and maximise buttons
//   only for WS_MINIMIZEBOX / WS_MAXIMIZEBOX), window icon from the big and small icon;
//   WS_EX_APPWINDOW windows (and windows without an owner) get their own taskbar entry, owned
//   windows are transient for their owner. Each window is centred over its owner, or on the
//   screen, the first time it is shown; the core's screen position is not used.
// - push buttons (BS_PUSHBUTTON, BS_DEFPUSHBUTTON as the default button), automatic and plain
//   check boxes, statics with SS_LEFT / SS_CENTER / SS_RIGHT text ("&&" shows "&", a single "&"
//   marks a mnemonic and is not shown, SS_NOPREFIX shows the text as it is) and SS_ICON statics
//   (the icon's image at the size the core gives the control), all in the template's font, at
//   the core's rectangles.
// - input reported to the core only: clicks, right clicks (each press, double clicks too),
//   Enter, Escape, Space, Tab, Shift+Tab, the arrows, Alt+F4, the Menu key, Shift+F10, the close
//   box, minimise and restore by the window manager, where the window manager moved a window.
//   A check box never toggles itself. Mouse presses on a window that takes no input do not reach
//   its controls.
// - the system menu the core opens, as a popup menu at the click or the window's corner.
// - Move: the window manager's or compositor's interactive move where it takes the request
//   (startSystemMove), otherwise the core's keyboard move, the window following the core.
// - an X window that another client destroys: the core hears of it and closes the window.
// - the keyboard focus follows the core's focused control.
// - a display that cannot be opened: checked before Qt is started, for the platforms Qt would
//   try (QT_QPA_PLATFORM, else wayland when WAYLAND_DISPLAY is set, then xcb); Qt's xcb plugin
//   itself ends the process (status 1, one line) when the X server goes away later.
// - timers to the nearest tens of microseconds: on glib's main loop the wait is the loop's own
//   poll, to the nanosecond (ppoll); on Qt's own dispatcher a timerfd on the steady clock.
// - check-state changes painted by the core's frame rule (CheckFrames): a change after a quiet
//   spell at once, later ones once a frame (33 ms), every held state shown for a frame; the
//   core's state is always current. Everything else applies at once.
// Does not:
// - grey out a top-level window that the core disabled for a modal run (the core drops its
//   input); a disabled control is greyed.
// - draw while minimised: drawIcon and eraseIconBackground do nothing, the window manager shows
//   the window icon instead.
// - let the window be resized (WS_THICKFRAME included).
// - read the process's command line: Qt gets only the program name, so Qt's own options such as
//   -platform change nothing; its environment variables (QT_QPA_PLATFORM, ...) still apply.
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "winsys/presenter.h"

class QWidget;

namespace winsys::qt {

// Thrown by QtPresenter's constructor, before any QApplication exists, when none of the displays
// Qt would try opens (no DISPLAY or WAYLAND_DISPLAY, or a server that is not there). what() is
// one line naming the displays tried, without the program's name in front.
class DisplayUnavailable : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Whether one of the displays Qt would try opens, for a caller that shows something with Qt
// outside the presenter (the start-up error box). It keeps the display it opened open while it
// lives: an X server with no other client resets when the last one leaves, and refuses Qt
// meanwhile. So start Qt while it lives.
class DisplayCheck {
  public:
    explicit DisplayCheck(const std::string& programName);
    ~DisplayCheck();
    DisplayCheck(const DisplayCheck&) = delete;
    DisplayCheck& operator=(const DisplayCheck&) = delete;

    // Null when a display opens; otherwise DisplayUnavailable's line.
    const std::optional<std::string>& problem() const { return m_problem; }

  private:
    struct Held;
    std::unique_ptr<Held> m_held;
    std::optional<std::string> m_problem;
};

class QtPresenter final : public Presenter {
  public:
    // Makes the process's QApplication; there can be only one QtPresenter at a time. Throws
    // DisplayUnavailable when there is no display to show windows on. A platform plugin that
    // fails anyway (one that is not installed) ends the process: one line, exit status 1.
    explicit QtPresenter(const std::string& programName);
    ~QtPresenter() override;
    QtPresenter(const QtPresenter&) = delete;
    QtPresenter& operator=(const QtPresenter&) = delete;

    // The widget that shows a window or control, null when there is none: for tests and tools.
    QWidget* widget(WindowHandle window) const;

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

}  // namespace winsys::qt
