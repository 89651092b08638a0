// SPDX-License-Identifier: MIT
// Tick rate and interval percentiles over a measuring window.
#include "tick_summary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

namespace {

constexpr std::uint64_t kMs = 1'000'000;

TEST(NearestRank, PicksTheSmallestValueCoveringTheFraction) {
    std::vector<double> hundred(100);
    std::iota(hundred.begin(), hundred.end(), 1.0);
    const struct {
        double fraction;
        double expected;
    } cases[] = {{0.0, 1}, {0.01, 1}, {0.5, 50}, {0.9, 90}, {0.99, 99}, {0.991, 100}, {1.0, 100}};
    for (const auto& c : cases) {
        EXPECT_EQ(bench::nearestRank(hundred, c.fraction), c.expected) << c.fraction;
    }
    EXPECT_EQ(bench::nearestRank({7.0}, 0.99), 7.0);
}

TEST(SummarizeTicks, CountsOnlyTicksInsideTheWindow) {
    // Ticks every 2 ms from 0 to 40 ms; the window [10 ms, 30 ms) holds 10, 12, ..., 28.
    std::vector<std::uint64_t> ticks;
    for (std::uint64_t t = 0; t <= 40; t += 2) ticks.push_back(t * kMs);
    const auto summary = bench::summarizeTicks(ticks, 10 * kMs, 30 * kMs);
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->ticks, 10u);
    EXPECT_DOUBLE_EQ(summary->ticksPerSecond, 500.0);
    EXPECT_DOUBLE_EQ(summary->minMs, 2.0);
    EXPECT_DOUBLE_EQ(summary->maxMs, 2.0);
}

TEST(SummarizeTicks, OneLateTickShowsInTheLargestIntervalAndNotInTheMedian) {
    // 200 regular ticks, then one 9 ms gap, in shuffled order.
    std::vector<std::uint64_t> ticks;
    for (std::uint64_t i = 0; i < 200; ++i) ticks.push_back(i * 2 * kMs);
    ticks.push_back(ticks.back() + 9 * kMs);
    std::reverse(ticks.begin(), ticks.end());
    const auto summary = bench::summarizeTicks(ticks, 0, ticks.front() + 1);
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->ticks, 201u);
    EXPECT_DOUBLE_EQ(summary->medianMs, 2.0);
    EXPECT_DOUBLE_EQ(summary->p99Ms, 2.0);
    EXPECT_DOUBLE_EQ(summary->maxMs, 9.0);
}

TEST(SummarizeTicks, NothingWithoutTwoTicksOrWithAnEmptyWindow) {
    const std::vector<std::uint64_t> ticks{1 * kMs, 3 * kMs, 5 * kMs};
    EXPECT_FALSE(bench::summarizeTicks(ticks, 2 * kMs, 4 * kMs));  // one tick inside
    EXPECT_FALSE(bench::summarizeTicks(ticks, 4 * kMs, 4 * kMs));  // empty window
    EXPECT_FALSE(bench::summarizeTicks({}, 0, 10 * kMs));
}

}  // namespace
