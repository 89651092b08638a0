// SPDX-License-Identifier: MIT
// Modal runs: the end code, input to other windows, ticks that go on, nesting, a dry script.
#include <gtest/gtest.h>

#include "../support/recording_procedure.h"
#include "../support/template_builder.h"
#include "winsys/headless/headless_presenter.h"
#include "winsys/messages.h"
#include "winsys/styles.h"

using namespace std::chrono_literals;
using testing_support::RecordingProcedure;
using winsys::Key;
using winsys::headless::HeadlessPresenter;

class ModalRun : public ::testing::Test {
  protected:
    HeadlessPresenter screen;
    winsys::WindowSystem system{screen};
    RecordingProcedure outerProcedure{system};
    RecordingProcedure innerProcedure{system};

    // A procedure that ends its dialog on IDOK / IDCANCEL, as a dialog class would.
    static void endOnCommands(winsys::WindowSystem& system, RecordingProcedure& procedure) {
        procedure.onMessage = [&system](winsys::WindowHandle window, std::uint32_t message,
                                        winsys::WParam wParam,
                                        winsys::LParam) -> std::optional<winsys::LResult> {
            if (message == winsys::WM_COMMAND && (winsys::lowWord(wParam) == winsys::IDOK ||
                                                  winsys::lowWord(wParam) == winsys::IDCANCEL)) {
                system.endDialog(window, winsys::lowWord(wParam));
                return 0;
            }
            return std::nullopt;
        };
    }

    // The outer dialog's procedure: system command 0x10 runs an inner dialog that it owns
    // modally (as About runs from the monitor), keeping what that run returned; IDOK ends it.
    void runInnerOnSystemCommand() {
        outerProcedure.onMessage = [this](winsys::WindowHandle window, std::uint32_t message,
                                          winsys::WParam wParam,
                                          winsys::LParam) -> std::optional<winsys::LResult> {
            if (message == winsys::WM_SYSCOMMAND && wParam == 0x10) {
                inner = system.createDialog(testing_support::smallDialog(u"inner"), window,
                                            &innerProcedure);
                innerCode = system.runModal(inner);
                system.destroyWindow(inner);
                return 0;
            }
            if (message == winsys::WM_COMMAND && winsys::lowWord(wParam) == winsys::IDOK) {
                system.endDialog(window, winsys::IDOK);
                return 0;
            }
            return std::nullopt;
        };
    }
    winsys::WindowHandle inner = 0;
    int innerCode = 0;
};

TEST_F(ModalRun, ReturnsTheEndCodeAndShowsTheDialogEvenWithoutVisibleStyle) {
    resources::DialogTemplate t = testing_support::smallDialog();
    t.style &= ~static_cast<std::uint32_t>(winsys::WS_VISIBLE);
    endOnCommands(system, outerProcedure);
    const winsys::WindowHandle dialog = system.createDialog(t, 0, &outerProcedure);
    screen.then([&] {
        EXPECT_EQ(screen.openWindows(), (std::vector<winsys::WindowHandle>{dialog}));
        screen.pressKey(dialog, Key::Escape);
    });
    EXPECT_EQ(system.runModal(dialog), winsys::IDCANCEL);
}

TEST_F(ModalRun, NestedRunBlocksInputToTheOuterDialogWhileItsTicksGoOn) {
    endOnCommands(system, outerProcedure);
    endOnCommands(system, innerProcedure);
    const winsys::WindowHandle outer =
        system.createDialog(testing_support::smallDialog(u"outer"), 0, &outerProcedure);
    system.setTimer(outer, 1, 2);
    runInnerOnSystemCommand();

    screen.then([&] { screen.chooseSystemMenuItem(outer, 0x10); });
    screen.then([&] {
        EXPECT_FALSE(system.acceptsInput(outer));
        screen.click(outer, 10);              // dropped
        screen.pressKey(outer, Key::Escape);  // dropped
        screen.advance(10ms);
    });
    screen.then([&] {
        EXPECT_EQ(outerProcedure.messagesOf(winsys::WM_TIMER).size(), 5u);
        screen.pressKey(inner, Key::Enter);
    });
    screen.then([&] {
        EXPECT_TRUE(system.acceptsInput(outer));
        screen.pressKey(outer, Key::Enter);
    });
    EXPECT_EQ(system.runModal(outer), winsys::IDOK);
    EXPECT_EQ(innerCode, winsys::IDOK);
    EXPECT_EQ(screen.checkState(outer, 10), 0);
    EXPECT_FALSE(system.isWindow(inner));
}

TEST_F(ModalRun, ADryScriptFailsTheRunInsteadOfHanging) {
    const winsys::WindowHandle dialog =
        system.createDialog(testing_support::smallDialog(), 0, &outerProcedure);
    EXPECT_THROW(system.runModal(dialog), winsys::headless::ScriptRanDry);
}

// Its owner takes input again after it; a window disabled before the run stays disabled.
TEST_F(ModalRun, ADialogDestroyedUnderItsRunEndsItWithMinusOne) {
    const winsys::WindowHandle owner =
        system.createDialog(testing_support::smallDialog(u"owner"), 0, &outerProcedure);
    const winsys::WindowHandle disabled =
        system.createDialog(testing_support::smallDialog(u"disabled"), 0, &outerProcedure);
    system.enableWindow(disabled, false);
    const winsys::WindowHandle dialog =
        system.createDialog(testing_support::smallDialog(), owner, &innerProcedure);
    screen.then([&] {
        EXPECT_FALSE(system.acceptsInput(owner));
        system.destroyWindow(dialog);
    });
    EXPECT_EQ(system.runModal(dialog), -1);
    EXPECT_TRUE(system.acceptsInput(owner));
    EXPECT_FALSE(system.find(disabled)->enabled);
}

TEST_F(ModalRun, QuitEndsEveryRunInProgressWithMinusOneButOneAlreadyEnding) {
    const winsys::WindowHandle outer =
        system.createDialog(testing_support::smallDialog(u"outer"), 0, &outerProcedure);
    runInnerOnSystemCommand();
    screen.then([&] { screen.chooseSystemMenuItem(outer, 0x10); });
    screen.then([&] {
        system.endDialog(inner, winsys::IDOK);
        system.quitModalRuns();
    });
    EXPECT_EQ(system.runModal(outer), -1);
    EXPECT_EQ(innerCode, winsys::IDOK);
    EXPECT_TRUE(system.find(outer)->enabled);
}
