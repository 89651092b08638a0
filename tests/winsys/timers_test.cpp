// SPDX-License-Identifier: MIT
// Timer ticks: due times, merging when the presenter falls behind, and the end of ticks.
#include <gtest/gtest.h>

#include "../support/recording_procedure.h"
#include "winsys/headless/headless_presenter.h"
#include "winsys/messages.h"
#include "winsys/styles.h"

using namespace std::chrono_literals;
using testing_support::RecordingProcedure;
using winsys::headless::HeadlessPresenter;

class Timers : public ::testing::Test {
  protected:
    HeadlessPresenter screen;
    winsys::WindowSystem system{screen};
    RecordingProcedure procedure{system};
    winsys::WindowHandle window = system.createWindow(
        {winsys::WindowKind::TopLevel, 0, 0, winsys::WS_VISIBLE, 0, 0, "w", {}, {}, &procedure});

    std::size_t ticks() const { return procedure.messagesOf(winsys::WM_TIMER).size(); }
    void runScript() {
        bool done = false;
        screen.then([&] { done = true; });
        system.runUntil([&] { return done; });
    }
};

TEST_F(Timers, EachPeriodThatPassesBringsOneTickWithTheTimerId) {
    system.setTimer(window, 7, 2);
    screen.then([&] { screen.advance(10ms); });
    runScript();
    EXPECT_EQ(procedure.messagesOf(winsys::WM_TIMER), (std::vector<std::uint32_t>(5, 7)));
}

TEST_F(Timers, APresenterThatFellBehindGetsOneTickNotABacklog) {
    system.setTimer(window, 1, 2);
    screen.then([&] { screen.stall(100ms); });
    runScript();
    EXPECT_EQ(ticks(), 1u);
    // The next tick is one period after the late one, not at the missed due times.
    screen.then([&] { screen.advance(1ms); });
    runScript();
    EXPECT_EQ(ticks(), 1u);
    screen.then([&] { screen.advance(1ms); });
    runScript();
    EXPECT_EQ(ticks(), 2u);
}

TEST_F(Timers, PostedMessagesGoBeforeADueTick) {
    system.setTimer(window, 1, 2);
    screen.then([&] {
        screen.stall(2ms);
        system.post(window, 0x0400, 1);
        system.post(window, 0x0400, 2);
    });
    runScript();
    ASSERT_GE(procedure.received.size(), 3u);
    const auto& r = procedure.received;
    EXPECT_EQ(r[r.size() - 3].message, 0x0400u);
    EXPECT_EQ(r[r.size() - 2].message, 0x0400u);
    EXPECT_EQ(r.back().message, winsys::WM_TIMER);
}

TEST_F(Timers, NoTickAfterTheTimerIsKilledOrItsWindowDestroyed) {
    RecordingProcedure other{system};
    const winsys::WindowHandle second = system.createWindow(
        {winsys::WindowKind::TopLevel, 0, 0, winsys::WS_VISIBLE, 0, 0, "x", {}, {}, &other});
    system.setTimer(window, 1, 2);
    system.setTimer(second, 1, 2);
    screen.then([&] {
        screen.stall(5ms);  // both are due now
        system.killTimer(window, 1);
        system.destroyWindow(second);
        screen.advance(20ms);
    });
    runScript();
    EXPECT_EQ(ticks(), 0u);
    EXPECT_TRUE(other.messagesOf(winsys::WM_TIMER).empty());
}
