// SPDX-License-Identifier: MIT
// The lanes drawn from sequences of record events, without a terminal: levels, single edges,
// pulses narrower than a column, gaps and dropped spans, at several zoom levels.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "view/lanes.h"

namespace view {
namespace {

using Kind = RecordEvent::Kind;

RecordEvent state(std::int64_t atNs, std::uint8_t value) {
    return {Kind::State, atNs, atNs, value, 0};
}
RecordEvent span(Kind kind, std::int64_t fromNs, std::int64_t toNs, std::uint64_t count = 0) {
    return {kind, fromNs, toNs, 0, count};
}

constexpr std::int64_t us = 1'000;
constexpr std::int64_t ms = 1'000'000;
constexpr std::uint8_t kPin10 = 0x40;
constexpr std::uint8_t kPin13 = 0x10;

struct LaneCase {
    const char* what;
    std::vector<RecordEvent> events;
    Viewport viewport;
    std::int64_t newestNs;
    std::size_t lane;
    const char* upper;
    const char* lower;
    const char* unseen;  // the row under the lanes
};

// A failing case is named by what it draws.
void PrintTo(const LaneCase& c, std::ostream* out) { *out << c.what; }

class Lanes : public testing::TestWithParam<LaneCase> {};

TEST_P(Lanes, AreDrawnFromTheEvents) {
    const LaneCase& c = GetParam();
    EventStore store;
    for (const RecordEvent& event : c.events) store.take(event);
    const LaneColumns drawn = renderLanes(store, c.viewport, c.newestNs);
    EXPECT_EQ(rowText(drawn.lanes[c.lane], true), c.upper) << c.what;
    EXPECT_EQ(rowText(drawn.lanes[c.lane], false), c.lower) << c.what;
    EXPECT_EQ(rowText(drawn.unseen, true), c.unseen) << c.what;
}

// A square wave on pin 13: a change every millisecond from 1 ms on, low first.
std::vector<RecordEvent> squareWave(int changes) {
    std::vector<RecordEvent> events{state(0, 0)};
    std::uint8_t value = 0;
    for (int i = 1; i <= changes; ++i) {
        value ^= kPin13;
        events.push_back(state(i * ms, value));
    }
    return events;
}

INSTANTIATE_TEST_SUITE_P(
    Table, Lanes,
    testing::Values(
        LaneCase{"a steady low line, and nothing after the newest time",
                 {state(0, 0)},
                 {0, ms, 6},
                 3 * ms,
                 3,
                 "      ",
                 "────  ",
                 "      "},
        LaneCase{"a rise and a fall, one a column, at 1 ms a column",
                 squareWave(4),
                 {0, ms, 6},
                 5 * ms,
                 3,
                 " ┌┐┌┐ ",
                 "─┘└┘└─",
                 "      "},
        LaneCase{"the same wave at 500 us a column: each spell two columns wide",
                 squareWave(4),
                 {0, 500 * us, 10},
                 5 * ms,
                 3,
                 "  ┌─┐ ┌─┐ ",
                 "──┘ └─┘ └─",
                 "          "},
        LaneCase{"at 2 ms a column the middle one holds two edges: a pulse narrower than it",
                 squareWave(4),
                 {0, 2 * ms, 4},
                 5 * ms,
                 3,
                 "┌│┐ ",
                 "┘│└ ",
                 "    "},
        LaneCase{"at 10 s a column the whole wave is one narrow column",
                 squareWave(4),
                 {0, 10'000 * ms, 2},
                 5 * ms,
                 3,
                 "│ ",
                 "│ ",
                 "  "},
        LaneCase{"at 1 us a column the first edge is one column among many",
                 squareWave(4),
                 {1 * ms - 3 * us, us, 6},
                 5 * ms,
                 3,
                 "   ┌──",
                 "───┘  ",
                 "      "},
        LaneCase{"a pulse of 2 us inside one column of 1 ms",
                 {state(0, 0), state(1500 * us, kPin10), state(1502 * us, 0)},
                 {0, ms, 3},
                 3 * ms,
                 0,
                 " │ ",
                 "─│─",
                 "   "},
        LaneCase{"before the first state nothing is drawn",
                 {state(2 * ms, kPin10)},
                 {0, ms, 4},
                 4 * ms,
                 0,
                 "  ──",
                 "    ",
                 "    "},
        LaneCase{"a gap over whole columns: nothing was sampled there",
                 {state(0, kPin10), span(Kind::Gap, 1 * ms, 4 * ms), state(4 * ms, 0)},
                 {0, ms, 6},
                 6 * ms,
                 0,
                 "─░░░┐ ",
                 " ░░░└─",
                 " ░░░  "},
        LaneCase{"a gap narrower than a column is marked under the lanes, the lane kept",
                 {state(0, kPin10), span(Kind::Gap, 1200 * us, 1250 * us)},
                 {0, ms, 3},
                 3 * ms,
                 0,
                 "───",
                 "   ",
                 " ░ "},
        LaneCase{"a dropped span is drawn as such, over a gap beside it",
                 {state(0, 0), span(Kind::Gap, 1 * ms, 2 * ms),
                  span(Kind::Dropped, 2 * ms, 4 * ms, 120), state(4 * ms, kPin13)},
                 {0, ms, 5},
                 5 * ms,
                 3,
                 " ░▒▒┌",
                 "─░▒▒┘",
                 " ░▒▒ "},
        LaneCase{"pulses counted by interrupt make Pin 10's column narrow",
                 {state(0, 0), state(1 * ms, 0), span(Kind::Pulses, 1 * ms, 2500 * us, 3)},
                 {0, ms, 4},
                 4 * ms,
                 0,
                 "  │ ",
                 "──│─",
                 "    "}));

TEST(Lanes, StopAtTheNewestTimeAndLeaveTheForgottenPastBlank) {
    // A store that keeps two chunks: the first states are forgotten.
    EventStore store(1);
    for (std::size_t i = 0; i < 3 * EventStore::kChunkStates; ++i)
        store.take(state(static_cast<std::int64_t>(i) * ms, i % 2 == 0 ? 0 : kPin13));
    ASSERT_TRUE(store.forgotten());
    const std::int64_t first = *store.firstNs();
    const LaneColumns drawn = renderLanes(store, {first - 2 * ms, ms, 4}, first + 10 * ms);
    EXPECT_EQ(rowText(drawn.lanes[3], true).substr(0, 2), "  ");
    EXPECT_NE(rowText(drawn.lanes[3], true) + rowText(drawn.lanes[3], false), "        ");
}

}  // namespace
}  // namespace view
