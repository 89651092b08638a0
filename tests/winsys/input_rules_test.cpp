// SPDX-License-Identifier: MIT
// The core's input rules: keys that mean commands and menus, Move, input against ticks and
// against windows that stopped taking it, and windows that the display takes away.
#include <gtest/gtest.h>

#include "../support/recording_procedure.h"
#include "../support/template_builder.h"
#include "winsys/headless/headless_presenter.h"
#include "winsys/messages.h"

using namespace std::chrono_literals;
using testing_support::RecordingProcedure;
using winsys::Key;
using winsys::headless::HeadlessPresenter;

class InputRules : public ::testing::Test {
  protected:
    HeadlessPresenter screen;
    winsys::WindowSystem system{screen};
    RecordingProcedure procedure{system};
    winsys::WindowHandle dialog =
        system.createDialog(testing_support::smallDialog(), 0, &procedure);

    std::vector<std::uint16_t> commands() const { return procedure.commandIds(); }
    void drain() { testing_support::dispatchPending(system); }
    winsys::Point corner() const {
        const winsys::Rect& rect = system.find(dialog)->rect;
        return {rect.left, rect.top};
    }
};

TEST_F(InputRules, AltF4IsTheCloseCommandAndTheMenuKeysOpenTheSystemMenu) {
    system.pressKey(dialog, Key::Menu);
    system.pressKey(dialog, Key::ShiftF10);
    system.contextClick(dialog, {300, 200});
    // A second press straight after the first (a double click) opens the menu again.
    system.contextClick(dialog, {301, 200});
    ASSERT_EQ(screen.shownMenus().size(), 4u);
    for (const auto& shown : screen.shownMenus()) {
        EXPECT_EQ(shown.window, dialog);
        EXPECT_EQ(shown.items, system.menuItems(system.systemMenu(dialog, false)));
    }
    EXPECT_EQ(screen.shownMenus()[0].at, std::nullopt);  // the keys: at the window
    EXPECT_EQ(screen.shownMenus()[1].at, std::nullopt);
    EXPECT_EQ(screen.shownMenus()[2].at, (winsys::Point{300, 200}));
    EXPECT_EQ(screen.shownMenus()[3].at, (winsys::Point{301, 200}));

    system.pressKey(dialog, Key::AltF4);
    drain();
    EXPECT_EQ(procedure.messagesOf(winsys::WM_SYSCOMMAND),
              (std::vector<std::uint32_t>{winsys::SC_CLOSE}));
    EXPECT_EQ(commands(), (std::vector<std::uint16_t>{winsys::IDCANCEL}));
}

TEST_F(InputRules, AWindowThatTakesNoInputOpensNoMenuAndTakesNoKeys) {
    system.enableWindow(dialog, false);
    system.pressKey(dialog, Key::Menu);
    system.contextClick(dialog, {1, 1});
    system.pressKey(dialog, Key::AltF4);
    drain();
    EXPECT_TRUE(screen.shownMenus().empty());
    EXPECT_TRUE(procedure.messagesOf(winsys::WM_SYSCOMMAND).empty());
}

TEST_F(InputRules, InputForAWindowDisabledBeforeItIsHandledIsDropped) {
    // Type-ahead: all of it arrives before any is handled, then the window stops taking input.
    screen.click(dialog, 10);
    system.pressKey(dialog, Key::Enter);
    screen.chooseSystemMenuItem(dialog, 0x10);
    system.pressKey(dialog, Key::AltF4);
    system.enableWindow(dialog, false);
    system.post(dialog, 0x0400);  // what the program posts itself still arrives
    drain();
    EXPECT_TRUE(commands().empty());
    EXPECT_TRUE(procedure.messagesOf(winsys::WM_SYSCOMMAND).empty());
    EXPECT_EQ(procedure.messagesOf(0x0400).size(), 1u);
}

TEST_F(InputRules, MoveIsTheDesktopsWhereItTakesTheRequest) {
    screen.setDesktopMoves(true);
    screen.chooseSystemMenuItem(dialog, winsys::SC_MOVE);
    drain();
    EXPECT_EQ(screen.interactiveMoves(), 1);
    EXPECT_FALSE(system.isMovingByKeyboard(dialog));
    system.pressKey(dialog, Key::Escape);  // still the dialog's
    drain();
    EXPECT_EQ(commands(), (std::vector<std::uint16_t>{winsys::IDCANCEL}));
}

TEST_F(InputRules, TheKeyboardMoveMovesByArrowsEnterKeepsEscapePutsBack) {
    const winsys::Point start = corner();
    const winsys::Rect size = system.clientRect(dialog);
    screen.chooseSystemMenuItem(dialog, winsys::SC_MOVE);
    drain();
    EXPECT_EQ(screen.interactiveMoves(), 1);  // asked first, refused
    ASSERT_TRUE(system.isMovingByKeyboard(dialog));
    for (const Key key : {Key::Right, Key::Right, Key::Down, Key::Tab, Key::Space, Key::AltF4}) {
        system.pressKey(dialog, key);
    }
    system.pressKey(dialog, Key::Enter);
    drain();
    EXPECT_FALSE(system.isMovingByKeyboard(dialog));
    EXPECT_EQ(corner(), (winsys::Point{start.x + 16, start.y + 8}));
    EXPECT_EQ(system.clientRect(dialog), size);
    // Every key went to the move: no focus moved, no box toggled, nothing closed.
    EXPECT_EQ(system.find(dialog)->focus, system.dialogItem(dialog, winsys::IDOK));
    EXPECT_EQ(screen.checkState(dialog, 10), 0);
    EXPECT_TRUE(commands().empty());

    const winsys::Point kept = corner();
    screen.chooseSystemMenuItem(dialog, winsys::SC_MOVE);
    drain();
    system.pressKey(dialog, Key::Left);
    system.pressKey(dialog, Key::Up);
    system.pressKey(dialog, Key::Escape);
    drain();
    EXPECT_FALSE(system.isMovingByKeyboard(dialog));
    EXPECT_EQ(corner(), kept);
    EXPECT_TRUE(commands().empty());  // the Escape was the move's
}

TEST_F(InputRules, AKeyboardMoveEndsWhereTheWindowStandsOnAClickOrWhenItStopsTakingInput) {
    screen.chooseSystemMenuItem(dialog, winsys::SC_MOVE);
    drain();
    system.pressKey(dialog, Key::Right);
    screen.click(dialog, 11);
    EXPECT_FALSE(system.isMovingByKeyboard(dialog));
    EXPECT_EQ(screen.checkState(dialog, 11), 1);  // the click is handled too

    screen.chooseSystemMenuItem(dialog, winsys::SC_MOVE);
    drain();
    const winsys::Point before = corner();
    system.pressKey(dialog, Key::Down);
    system.enableWindow(dialog, false);
    EXPECT_FALSE(system.isMovingByKeyboard(dialog));
    EXPECT_EQ(corner(), (winsys::Point{before.x, before.y + 8}));
}

TEST_F(InputRules, InputThatArrivesDuringSlowTicksIsTakenBeforeTheNextTick) {
    // Every tick takes longer than the period, so a tick is always due when one ends.
    int ticks = 0;
    procedure.onMessage = [&](winsys::WindowHandle, std::uint32_t message, winsys::WParam,
                              winsys::LParam) -> std::optional<winsys::LResult> {
        if (message != winsys::WM_TIMER) return std::nullopt;
        if (++ticks > 100) throw std::runtime_error("ticks kept the input out");
        screen.stall(3ms);
        if (ticks == 1) screen.arrive([&] { screen.closeBox(dialog); });
        return 0;
    };
    system.setTimer(dialog, 1, 2);
    screen.then([&] { screen.stall(2ms); });  // the first tick falls due
    system.runUntil([&] { return !commands().empty(); });
    EXPECT_EQ(commands(), (std::vector<std::uint16_t>{winsys::IDCANCEL}));
    EXPECT_LE(ticks, 2);
}

TEST_F(InputRules, AWindowTheDisplayTakesAwayClosesWithTheWindowsItOwns) {
    RecordingProcedure ownedProcedure{system};
    const winsys::WindowHandle owned =
        system.createDialog(testing_support::smallDialog(u"owned"), dialog, &ownedProcedure);
    // The owned dialog's modal run disables the owner; the display takes the owner away.
    screen.then([&] { screen.takeAway(dialog); });
    EXPECT_EQ(system.runModal(owned), -1);
    EXPECT_FALSE(system.isWindow(owned));
    // The owner closed as by its close box, although disabled at the time: it is a dialog
    // whose default handling cancels it, and nothing ends a run for it, so it is gone.
    EXPECT_EQ(procedure.messagesOf(winsys::WM_SYSCOMMAND),
              (std::vector<std::uint32_t>{winsys::SC_CLOSE}));
    EXPECT_EQ(commands(), (std::vector<std::uint16_t>{winsys::IDCANCEL}));
    EXPECT_FALSE(system.isWindow(dialog));
}

TEST_F(InputRules, ADialogTheDisplayTakesAwayEndsItsRunWithItsCancel) {
    procedure.onMessage = [&](winsys::WindowHandle window, std::uint32_t message,
                              winsys::WParam wParam,
                              winsys::LParam) -> std::optional<winsys::LResult> {
        if (message == winsys::WM_COMMAND && winsys::lowWord(wParam) == winsys::IDCANCEL) {
            system.endDialog(window, winsys::IDCANCEL);
            return 0;
        }
        return std::nullopt;
    };
    screen.then([&] { screen.takeAway(dialog); });
    EXPECT_EQ(system.runModal(dialog), winsys::IDCANCEL);
}
