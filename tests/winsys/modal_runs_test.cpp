// SPDX-License-Identifier: MIT
// The modal runs alone: the other windows disabled for a run's length, end codes, a run's start
// and end, and windows destroyed under a run.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "winsys/modal_runs.h"

using winsys::ModalRuns;
using winsys::WindowHandle;

namespace {

// Top-level windows 1 to 4, all enabled unless a test says otherwise, and a log of each change.
class FakeWindows final : public ModalRuns::Windows {
  public:
    std::map<WindowHandle, bool> enabled{{1, true}, {2, true}, {3, true}, {4, true}};
    std::vector<std::string> log;  // "disable 2", "enable 2"

    std::vector<WindowHandle> topLevelWindows() const override {
        std::vector<WindowHandle> handles;
        for (const auto& [handle, on] : enabled) handles.push_back(handle);
        return handles;
    }
    bool isEnabled(WindowHandle window) const override { return enabled.at(window); }
    void enableWindow(WindowHandle window, bool on) override {
        log.push_back((on ? "enable " : "disable ") + std::to_string(window));
        enabled[window] = on;
    }
};

class ModalRunsTest : public ::testing::Test {
  protected:
    FakeWindows windows;
    ModalRuns runs{windows};
};

}  // namespace

// The dialog's run disables every other window that takes input, and enables the same ones again
// when it ends: one disabled before stays disabled, and so does the dialog's own state.
TEST_F(ModalRunsTest, ARunDisablesTheOtherWindowsThatTakeInputAndEnablesThemAgainAtItsEnd) {
    windows.enabled[4] = false;
    {
        const ModalRuns::Run run(runs, 3);
        EXPECT_EQ(windows.log, (std::vector<std::string>{"disable 1", "disable 2"}));
        EXPECT_TRUE(windows.enabled[3]);
    }
    EXPECT_EQ(windows.log,
              (std::vector<std::string>{"disable 1", "disable 2", "enable 1", "enable 2"}));
    EXPECT_FALSE(windows.enabled[4]) << "a window disabled before the run stays so";
}

// A nested run disables only what the outer one left enabled (the outer dialog), and gives back
// only that: the outer run's windows stay disabled until the outer run ends. An exception out of
// a run's loop ends the run as well.
TEST_F(ModalRunsTest, NestedRunsEachGiveBackWhatTheyTookHoweverTheyEnd) {
    windows.enabled.erase(4);
    std::optional<ModalRuns::Run> outer;
    outer.emplace(runs, 1);
    windows.enabled[4] = true;  // the inner dialog, made while the outer one runs
    try {
        const ModalRuns::Run inner(runs, 4);
        EXPECT_FALSE(windows.enabled[1]) << "the outer dialog takes no input under the inner run";
        throw std::runtime_error("out of the inner run's loop");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(windows.enabled[1]) << "the outer dialog runs on";
    EXPECT_FALSE(windows.enabled[2]);
    EXPECT_FALSE(windows.enabled[3]);
    outer.reset();
    for (const WindowHandle window : {1, 2, 3, 4}) EXPECT_TRUE(windows.enabled[window]) << window;
    EXPECT_EQ(windows.log, (std::vector<std::string>{"disable 2", "disable 3", "disable 1",
                                                     "enable 1", "enable 2", "enable 3"}));
}

TEST_F(ModalRunsTest, ARunReturnsTheLastEndCodeOrMinusOneWithoutOne) {
    {
        const ModalRuns::Run run(runs, 1);
        EXPECT_FALSE(runs.isEnding(1));
        EXPECT_EQ(run.endCode(), -1);
        runs.end(1, 5);
        runs.end(1, 7);
        EXPECT_TRUE(runs.isEnding(1));
        EXPECT_EQ(run.endCode(), 7);
    }
    EXPECT_FALSE(runs.isEnding(1));  // the code was the run's, and the run is over
}

TEST_F(ModalRunsTest, AnEndCodeGivenBeforeTheRunBeganIsNotTheRuns) {
    runs.end(1, 5);
    const ModalRuns::Run run(runs, 1);
    EXPECT_FALSE(runs.isEnding(1));
    EXPECT_EQ(run.endCode(), -1);
}

TEST_F(ModalRunsTest, ADialogDestroyedUnderItsRunKeepsItsCodeForTheRunOnly) {
    std::optional<ModalRuns::Run> outer;
    outer.emplace(runs, 1);
    runs.end(1, 2);
    {
        const ModalRuns::Run inner(runs, 3);
        runs.end(3, 4);
        runs.forget(1);  // the outer dialog, destroyed while the inner run is innermost
        runs.forget(3);
        EXPECT_EQ(inner.endCode(), 4);
    }
    EXPECT_EQ(outer->endCode(), 2);
    outer.reset();

    runs.end(9, 1);  // a window with no run
    runs.forget(9);
    EXPECT_FALSE(runs.isEnding(9));
    runs.end(1, 1);  // the outer one's run is over: its code is no longer kept
    runs.forget(1);
    EXPECT_FALSE(runs.isEnding(1));
}

TEST_F(ModalRunsTest, EndAllEndsEveryRunningDialogButKeepsACodeAlreadyGiven) {
    const ModalRuns::Run outer(runs, 1);
    const ModalRuns::Run inner(runs, 2);
    runs.end(2, 7);
    runs.endAll(-5);
    EXPECT_EQ(outer.endCode(), -5);
    EXPECT_EQ(inner.endCode(), 7);
}
