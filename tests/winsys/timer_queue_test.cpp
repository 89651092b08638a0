// SPDX-License-Identifier: MIT
// The timer queue alone: due times, the late-tick rule, several timers, restarts and kills.
#include <gtest/gtest.h>

#include "winsys/timer_queue.h"

using namespace std::chrono_literals;
using winsys::Tick;
using winsys::TimerQueue;

TEST(TimerQueue, ATickFallsDueOnePeriodAfterTheStartAndThenEveryPeriod) {
    TimerQueue timers;
    EXPECT_EQ(timers.nextDue(), std::nullopt);
    timers.set(1, 7, 2ms, 10ms);
    EXPECT_EQ(timers.nextDue(), 12ms);
    EXPECT_EQ(timers.take(11ms), std::nullopt);
    EXPECT_EQ(timers.take(12ms), (Tick{1, 7}));
    EXPECT_EQ(timers.nextDue(), 14ms);
    EXPECT_EQ(timers.take(12ms), std::nullopt);  // one tick a due time
}

TEST(TimerQueue, ATickTakenLateIsOneTickAndTheNextIsNeverInThePast) {
    struct Case {
        std::chrono::nanoseconds takenAt;
        std::chrono::nanoseconds nextDue;
    };
    // A 2 ms timer due at 2 ms.
    const Case cases[] = {
        {2ms, 4ms},      // on time: one period on
        {3500us, 4ms},   // late within the period: the next keeps its place
        {4ms, 6ms},      // a whole period late: the missed one is not made up
        {100ms, 102ms},  // far behind: one tick, the next a period after it
    };
    for (const Case& c : cases) {
        TimerQueue timers;
        timers.set(1, 1, 2ms, 0ms);
        EXPECT_EQ(timers.take(c.takenAt), (Tick{1, 1})) << c.takenAt.count();
        EXPECT_EQ(timers.take(c.takenAt), std::nullopt) << c.takenAt.count();
        EXPECT_EQ(timers.nextDue(), c.nextDue) << c.takenAt.count();
    }
}

TEST(TimerQueue, OfSeveralLateTimersEachTicksOnceTheOneDueFirstFirst) {
    TimerQueue timers;
    timers.set(1, 1, 3ms, 0ms);
    timers.set(2, 1, 2ms, 0ms);
    timers.set(1, 2, 5ms, 0ms);
    EXPECT_EQ(timers.take(10ms), (Tick{2, 1}));
    EXPECT_EQ(timers.take(10ms), (Tick{1, 1}));
    EXPECT_EQ(timers.take(10ms), (Tick{1, 2}));
    EXPECT_EQ(timers.take(10ms), std::nullopt);
    EXPECT_EQ(timers.nextDue(), 12ms);
}

// Ties go by the order the timers were first set, round after round; one set again keeps its
// place.
TEST(TimerQueue, TimersDueTogetherTickInTheOrderTheyWereSet) {
    TimerQueue timers;
    timers.set(2, 1, 2ms, 0ms);
    timers.set(1, 1, 2ms, 0ms);
    timers.set(1, 2, 2ms, 0ms);
    timers.set(2, 1, 2ms, 0ms);
    for (const auto now : {2ms, 4ms}) {
        EXPECT_EQ(timers.take(now), (Tick{2, 1})) << now.count();
        EXPECT_EQ(timers.take(now), (Tick{1, 1})) << now.count();
        EXPECT_EQ(timers.take(now), (Tick{1, 2})) << now.count();
        EXPECT_EQ(timers.take(now), std::nullopt) << now.count();
    }
}

TEST(TimerQueue, SettingATimerAgainRestartsItWithTheNewPeriod) {
    TimerQueue timers;
    timers.set(1, 1, 2ms, 0ms);
    timers.set(1, 1, 5ms, 1ms);
    EXPECT_EQ(timers.nextDue(), 6ms);
    EXPECT_EQ(timers.take(6ms), (Tick{1, 1}));
    EXPECT_EQ(timers.take(6ms), std::nullopt);  // still one timer
    EXPECT_EQ(timers.nextDue(), 11ms);
}

TEST(TimerQueue, AKilledTimerOrOneOfAWindowThatIsGoneHasNoTickLeft) {
    TimerQueue timers;
    timers.set(1, 1, 2ms, 0ms);
    timers.set(1, 2, 2ms, 0ms);
    timers.set(2, 1, 3ms, 0ms);
    timers.set(2, 2, 3ms, 0ms);
    EXPECT_TRUE(timers.kill(2, 2));
    EXPECT_FALSE(timers.kill(2, 2));
    EXPECT_FALSE(timers.kill(3, 1));
    timers.killAllOf(1);
    EXPECT_EQ(timers.take(10ms), (Tick{2, 1}));
    EXPECT_EQ(timers.take(10ms), std::nullopt);
    timers.killAllOf(2);
    EXPECT_EQ(timers.nextDue(), std::nullopt);
    EXPECT_EQ(timers.take(1s), std::nullopt);
}
