// SPDX-License-Identifier: MIT
// Pulses matched with the indicator's samples: drawn or not, how late, how long shown.
#include "pulse_trace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr std::uint64_t kMs = 1'000'000;

// "..##.": one sample a millisecond from `from` ms, '#' checked, '.' unchecked.
std::vector<bench::PixelSample> trace(std::uint64_t from, const std::string& states) {
    std::vector<bench::PixelSample> samples;
    for (std::size_t i = 0; i < states.size(); ++i) {
        samples.push_back({(from + i) * kMs, states[i] == '#'});
    }
    return samples;
}

TEST(TracePulses, DrawnLatencyAndShownTimeFromTheFirstSamplesOfEachEdge) {
    // Pulses rise at 10 ms and (where there is a second) at 30 ms; samples from 0 ms.
    const struct {
        const char* what;
        std::vector<bench::Pulse> pulses;
        std::string states;  // from 0 ms, one a millisecond
        std::vector<bench::PulseOutcome> expected;
    } cases[] = {
        {"drawn 2 ms after the rise, shown 5 ms",
         {{10 * kMs, 13 * kMs}},
         "............#####.....",
         {{true, 2, 5}}},
        {"seen at the very sample of the rise",
         {{10 * kMs, 13 * kMs}},
         "..........##........",
         {{true, 0, 2}}},
        {"never drawn", {{10 * kMs, 13 * kMs}}, "....................", {{false, 0, 0}}},
        {"a box checked before the rise, and only going unchecked, is not this pulse's",
         {{10 * kMs, 13 * kMs}},
         "########............",
         {{false, 0, 0}}},
        {"a box still checked at the rise, unchecked, then checked again, is drawn late",
         {{10 * kMs, 13 * kMs}},
         "###########...####......",
         {{true, 4, 4}}},
        {"a checked sample before the rise, unchecked by the rise, leaves the rise clean",
         {{10 * kMs, 13 * kMs}},
         "#########....##.....",
         {{true, 3, 2}}},
        {"each pulse owns the samples up to the next rise",
         {{10 * kMs, 12 * kMs}, {30 * kMs, 32 * kMs}},
         "...........###.................###........",
         {{true, 1, 3}, {true, 1, 3}}},
        {"the second pulse is not drawn: its samples hold no change",
         {{10 * kMs, 12 * kMs}, {30 * kMs, 32 * kMs}},
         "...........###............................",
         {{true, 1, 3}, {false, 0, 0}}},
        {"shown into the next pulse: counted up to the last sample before its rise",
         {{10 * kMs, 12 * kMs}, {30 * kMs, 32 * kMs}},
         "..............##########################....",
         {{true, 4, 15}, {false, 0, 0}}},
        {"the last pulse still shown at the end: up to the last sample",
         {{10 * kMs, 13 * kMs}},
         "..............######",
         {{true, 4, 5}}},
        {"a pulse drawn after its fall still counts, its lateness too",
         {{10 * kMs, 13 * kMs}},
         "..........................####......",
         {{true, 16, 4}}},
        {"no samples at all", {{10 * kMs, 13 * kMs}}, "", {{false, 0, 0}}},
    };
    for (const auto& c : cases) {
        const std::vector<bench::PulseOutcome> outcomes =
            bench::tracePulses(c.pulses, trace(0, c.states));
        ASSERT_EQ(outcomes.size(), c.expected.size()) << c.what;
        for (std::size_t i = 0; i < outcomes.size(); ++i) {
            EXPECT_EQ(outcomes[i].drawn, c.expected[i].drawn) << c.what << ", pulse " << i;
            EXPECT_DOUBLE_EQ(outcomes[i].latencyMs, c.expected[i].latencyMs)
                << c.what << ", pulse " << i;
            EXPECT_DOUBLE_EQ(outcomes[i].shownMs, c.expected[i].shownMs)
                << c.what << ", pulse " << i;
        }
    }
}

TEST(SummarizePulses, CountsTheDrawnAndTheHeldAndTakesTheLatencyOfTheDrawnOnly) {
    const std::vector<bench::PulseOutcome> outcomes{
        {true, 4, 16},    // held: exactly the held time
        {true, 1, 15.9},  // drawn, not held
        {false, 0, 0},   {true, 30, 33}, {true, 2, 40},
    };
    const bench::PulseSummary summary = bench::summarizePulses(outcomes, 16);
    EXPECT_EQ(summary.pulses, 5u);
    EXPECT_EQ(summary.drawn, 4u);
    EXPECT_EQ(summary.held, 3u);
    EXPECT_EQ(summary.latencyMedianMs, 2.0);  // of 1, 2, 4, 30 by nearest rank
    EXPECT_EQ(summary.latencyMaxMs, 30.0);
}

TEST(SummarizePulses, NoneDrawnGivesNoLatency) {
    const std::vector<bench::PulseOutcome> outcomes(3);
    const bench::PulseSummary summary = bench::summarizePulses(outcomes, 16);
    EXPECT_EQ(summary.pulses, 3u);
    EXPECT_EQ(summary.drawn, 0u);
    EXPECT_EQ(summary.held, 0u);
    EXPECT_FALSE(summary.latencyMedianMs);
    EXPECT_FALSE(summary.latencyMaxMs);
}

}  // namespace
