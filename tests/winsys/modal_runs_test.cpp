// SPDX-License-Identifier: MIT
// The modal runs alone: end codes, a run's start and end, and windows destroyed under a run.
#include <gtest/gtest.h>

#include <optional>

#include "winsys/modal_runs.h"

using winsys::ModalRuns;

TEST(ModalRuns, ARunReturnsTheLastEndCodeOrMinusOneWithoutOne) {
    ModalRuns runs;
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

TEST(ModalRuns, AnEndCodeGivenBeforeTheRunBeganIsNotTheRuns) {
    ModalRuns runs;
    runs.end(1, 5);
    const ModalRuns::Run run(runs, 1);
    EXPECT_FALSE(runs.isEnding(1));
    EXPECT_EQ(run.endCode(), -1);
}

TEST(ModalRuns, ADialogDestroyedUnderItsRunKeepsItsCodeForTheRunOnly) {
    ModalRuns runs;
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

TEST(ModalRuns, EndAllEndsEveryRunningDialogButKeepsACodeAlreadyGiven) {
    ModalRuns runs;
    const ModalRuns::Run outer(runs, 1);
    const ModalRuns::Run inner(runs, 2);
    runs.end(2, 7);
    runs.endAll(-5);
    EXPECT_EQ(outer.endCode(), -5);
    EXPECT_EQ(inner.endCode(), 7);
}
