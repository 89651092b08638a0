// SPDX-License-Identifier: MIT
// The pulse schedule: every width as often as asked, in a shuffled order, gaps in range.
#include "pulse_plan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

constexpr std::uint64_t kMs = 1'000'000;

TEST(PlanPulses, EachWidthAsOftenAsAskedWithGapsInTheRange) {
    const struct {
        bench::PulsePlan plan;
    } cases[] = {
        {{{3, 6, 10, 20, 30}, 10, 150, 250}},
        {{{0.5, 7}, 3, 20, 20}},  // a fixed gap
        {{{3}, 1, 150, 250}},
    };
    for (const auto& c : cases) {
        std::mt19937_64 random(7);
        const std::vector<bench::PlannedPulse> pulses = bench::planPulses(c.plan, random);
        ASSERT_EQ(pulses.size(), c.plan.widthsMs.size() * c.plan.perWidth);
        EXPECT_EQ(pulses.front().riseNs, 0u);
        std::map<std::uint64_t, int> perWidth;
        for (std::size_t i = 0; i < pulses.size(); ++i) {
            ++perWidth[pulses[i].widthNs];
            if (i == 0) continue;
            const std::uint64_t fell = pulses[i - 1].riseNs + pulses[i - 1].widthNs;
            ASSERT_GT(pulses[i].riseNs, fell);
            const double gapMs = static_cast<double>(pulses[i].riseNs - fell) / 1e6;
            EXPECT_GE(gapMs, c.plan.gapMinMs - 1e-6) << "pulse " << i;
            EXPECT_LE(gapMs, c.plan.gapMaxMs + 1e-6) << "pulse " << i;
        }
        ASSERT_EQ(perWidth.size(), c.plan.widthsMs.size());
        for (const double width : c.plan.widthsMs) {
            EXPECT_EQ(perWidth[static_cast<std::uint64_t>(width * kMs)], c.plan.perWidth)
                << width << " ms";
        }
    }
}

TEST(PlanPulses, NeitherTheOrderNorTheGapsAreRegular) {
    std::mt19937_64 random(1);
    const std::vector<bench::PlannedPulse> pulses =
        bench::planPulses({{3, 6, 10, 20, 30}, 10, 150, 250}, random);
    EXPECT_FALSE(std::is_sorted(pulses.begin(), pulses.end(), [](const auto& a, const auto& b) {
        return a.widthNs < b.widthNs;
    })) << "the widths come in a shuffled order";
    std::vector<std::uint64_t> gaps;
    for (std::size_t i = 1; i < pulses.size(); ++i) {
        gaps.push_back(pulses[i].riseNs - pulses[i - 1].riseNs - pulses[i - 1].widthNs);
    }
    const auto [shortest, longest] = std::minmax_element(gaps.begin(), gaps.end());
    EXPECT_GT(*longest - *shortest, 50 * kMs) << "the gaps spread over the range";
}

}  // namespace
