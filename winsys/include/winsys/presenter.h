// SPDX-License-Identifier: MIT
// The interface through which the window-system core shows its windows and is fed input and time.
#pragma once

#include <chrono>
#include <optional>

#include "winsys/types.h"
#include "winsys/window.h"

namespace winsys {

class WindowSystem;

struct FontMetrics {
    int averageCharWidth = 0;  // extent of "A..Za..z" / 52, rounded
    int charHeight = 0;        // ascent + descent
};

// What changed about a window, so a presenter updates only that. Position: a top-level's client
// area moved, or a control's rectangle changed (a label widened to its text).
enum class Change { Text, Check, Enabled, Visible, Minimised, Icon, Focus, Position };

// A presenter mirrors the core's windows on some output and reports user input back through
// the core's input calls (WindowSystem::click, pressKey, ...). It holds no semantics of its own.
class Presenter {
  public:
    using Clock = std::chrono::steady_clock;
    using Nanoseconds = std::chrono::nanoseconds;

    virtual ~Presenter() = default;

    // The core that this presenter feeds; null when the core goes away.
    virtual void attach(WindowSystem* system) = 0;

    // The time that timers run on: the steady clock, unless a presenter keeps a time of its own.
    virtual Nanoseconds now() const {
        return std::chrono::duration_cast<Nanoseconds>(Clock::now().time_since_epoch());
    }
    // Returns once input has been reported to the core, or when `deadline` (a now() value) has
    // passed; with no deadline, waits for input only.
    virtual void waitForInput(std::optional<Nanoseconds> deadline) = 0;
    // Reports to the core the input that has arrived, without waiting for any.
    virtual void takePendingInput() = 0;

    virtual FontMetrics measureFont(const Font& font) = 0;
    // The width in pixels of a static control's text on one line, in its font, as this presenter
    // draws it (a mnemonic's "&" not counted unless the style has SS_NOPREFIX).
    virtual int textWidth(const Window& control) = 0;

    virtual void windowCreated(const Window& window) = 0;
    virtual void windowChanged(const Window& window, Change change) = 0;
    virtual void windowDestroyed(const Window& window) = 0;

    // Shows `items`, the window's system menu, as a popup at `at` (screen coordinates), or at
    // the window's top-left corner without one; a choice goes to chooseSystemMenuItem.
    virtual void showSystemMenu(const Window& window, const std::vector<MenuItem>& items,
                                std::optional<Point> at) = 0;
    // Hands the window to the desktop's own interactive move; false where the desktop has none
    // or refuses, and the core then runs its keyboard move.
    virtual bool startInteractiveMove(const Window& window) = 0;

    // Painting of a top-level window's client area while it is minimised.
    virtual void eraseIconBackground(const Window& window) = 0;
    virtual void drawIcon(const Window& window, Point topLeft, IconHandle icon,
                          const std::vector<IconBitmap>& images) = 0;
};

}  // namespace winsys
