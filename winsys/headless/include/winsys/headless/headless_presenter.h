// SPDX-License-Identifier: MIT
// A presenter with no screen: a test drives it like a person and reads what a person would see.
//
// Supports: a virtual clock (advance lets each tick fall due in turn; stall jumps at once, as a
// presenter that fell behind), input that arrives while the loop is busy (arrive), clicks, keys,
// right clicks, the close box, system-menu choices, minimise and restore, client sizes, a display
// that destroys a window, a desktop with or without its own interactive move, a log of what was
// painted, of the menus shown and of check changes in the order they were seen. Does not: render
// pixels.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "winsys/presenter.h"
#include "winsys/window_system.h"

namespace winsys::headless {

// Thrown when a run waits for input and the script has none left: the test fails at once.
class ScriptRanDry : public std::logic_error {
  public:
    ScriptRanDry()
        : std::logic_error("the run waited for input but the script has no steps left") {}
};

// A check box whose shown check state changed: its control id and the state it shows now.
struct CheckChange {
    int controlId;
    int state;
    bool operator==(const CheckChange&) const = default;
};

struct ShownMenu {
    WindowHandle window;
    std::optional<Point> at;
    std::vector<MenuItem> items;
};

struct IconDraw {
    WindowHandle window;
    Point topLeft;
    IconHandle icon;
};

class HeadlessPresenter : public Presenter {
  public:
    using Step = std::function<void()>;

    // The script: steps are taken one at a time, each when the loop has nothing to dispatch.
    void then(Step step) { m_steps.push_back(std::move(step)); }
    std::size_t stepsLeft() const { return m_steps.size(); }
    // Input that has arrived while the loop was busy: the loop takes it in when it next asks for
    // input, waiting or not.
    void arrive(Step input) { m_arrived.push_back(std::move(input)); }

    // Time passes; every tick falls due at its own moment on the way.
    void advance(std::chrono::nanoseconds duration);
    // Time jumps at once, as when the presenter could not keep up.
    void stall(std::chrono::nanoseconds duration) { m_now += duration; }

    // A person's actions.
    void click(WindowHandle dialog, int controlId);
    void pressKey(WindowHandle window, Key key);
    void rightClick(WindowHandle window, Point screen);
    void closeBox(WindowHandle window);
    void chooseSystemMenuItem(WindowHandle window, std::uint32_t id);
    void minimise(WindowHandle window);
    void restore(WindowHandle window);
    void resizeClient(WindowHandle window, int width, int height);
    // Another client of the display destroys the window.
    void takeAway(WindowHandle window);
    // Whether the desktop runs its own interactive move when asked (it does not by default).
    void setDesktopMoves(bool moves) { m_desktopMoves = moves; }

    // What a person sees.
    std::vector<WindowHandle> openWindows() const;                     // visible top-level windows
    WindowHandle windowWithCaption(const std::string& caption) const;  // 0 when none is open
    int checkState(WindowHandle dialog, int controlId) const;
    bool isGreyed(WindowHandle dialog, int controlId) const;  // a disabled control
    std::vector<std::string> systemMenuTexts(WindowHandle window) const;
    const std::vector<IconDraw>& iconDraws() const { return m_iconDraws; }
    int iconBackgroundErases() const { return m_iconBackgroundErases; }
    // Every change of a check box's shown state, oldest first, as a person would see them follow.
    const std::vector<CheckChange>& checkChanges() const { return m_checkChanges; }
    const std::vector<ShownMenu>& shownMenus() const { return m_shownMenus; }
    int interactiveMoves() const { return m_interactiveMoves; }

    // Presenter.
    void attach(WindowSystem* system) override { m_system = system; }
    Nanoseconds now() const override { return m_now; }
    void waitForInput(std::optional<Nanoseconds> deadline) override;
    void takePendingInput() override;
    FontMetrics measureFont(const Font& font) override;
    // kCharacterWidth a character (a code point), every character alike, "&" too: nothing here
    // is drawn, so no mnemonic mark is taken out.
    int textWidth(const Window& control) override;
    void windowCreated(const Window&) override {}
    void windowChanged(const Window& window, Change change) override {
        if (change == Change::Check) m_checkChanges.push_back({window.id, window.check});
    }
    void windowDestroyed(const Window&) override {}
    void showSystemMenu(const Window& window, const std::vector<MenuItem>& items,
                        std::optional<Point> at) override {
        m_shownMenus.push_back({window.handle, at, items});
    }
    bool startInteractiveMove(const Window&) override {
        ++m_interactiveMoves;
        return m_desktopMoves;
    }
    void eraseIconBackground(const Window&) override { ++m_iconBackgroundErases; }
    void drawIcon(const Window& window, Point topLeft, IconHandle icon,
                  const std::vector<IconBitmap>&) override {
        m_iconDraws.push_back({window.handle, topLeft, icon});
    }

    // The base units a template font measures to here, the classic 8-point sans serif's.
    static constexpr FontMetrics kFontMetrics{6, 13};
    // The width of one character of a text here: a little under the average width, since a
    // text's spaces and narrow letters make its characters narrower than the A..Za..z measure.
    static constexpr int kCharacterWidth = 5;

  private:
    WindowSystem& system() const;
    const Window& control(WindowHandle dialog, int controlId) const;

    WindowSystem* m_system = nullptr;
    Nanoseconds m_now{0};
    Nanoseconds m_advanceTo{0};
    std::deque<Step> m_steps;
    std::deque<Step> m_arrived;
    std::vector<IconDraw> m_iconDraws;
    int m_iconBackgroundErases = 0;
    std::vector<CheckChange> m_checkChanges;
    std::vector<ShownMenu> m_shownMenus;
    bool m_desktopMoves = false;
    int m_interactiveMoves = 0;
};

}  // namespace winsys::headless
