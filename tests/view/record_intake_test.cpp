// SPDX-License-Identifier: MIT
// A record as quorin-watch writes it (jsonl and VCD, with gaps and counted pulses), read into the
// view's store through the reader replay uses: the states, the gaps drawn as not seen, the
// pulses counted as Pin 10's edges; a malformed line stops the reading with its number.
#include <gtest/gtest.h>

#include <cstdlib>

#include "scripted_run.h"
#include "view/event_store.h"
#include "view/lanes.h"
#include "view/record_intake.h"

namespace view {
namespace {

constexpr std::int64_t ms = 1'000'000;

TEST(RecordIntake, TakesStatesGapsAndCountedPulsesFromEveryFormatTheViewReads) {
    setenv("TZ", "UTC", 1);
    for (const watch::Format format : {watch::Format::Jsonl, watch::Format::Vcd}) {
        EventStore store;
        RecordIntake intake("run", store);
        const std::string record = watch::testing::scriptedRun(format, false);
        // In pieces that cut lines, as a pipe delivers them.
        for (std::size_t at = 0; at < record.size(); at += 7)
            ASSERT_TRUE(intake.feed(std::string_view{record}.substr(at, 7)).ok());
        // The record's end (its summary, the dump's closing stamp), past its last change at 86 ms,
        // is known before the record is finished, as a file still open for writing never is.
        EXPECT_EQ(store.lastNs(), watch::testing::kScriptEndNs);
        ASSERT_TRUE(intake.finish().ok());
        EXPECT_EQ(store.states(), watch::testing::scriptedStates().size());
        EXPECT_EQ(store.gaps(), 2u);
        // Pin 10: its three sampled edges (0x58 -> 0x18, 0x38 -> 0xF8, 0xF8 -> 0x08) and two for
        // each of the four pulses counted.
        EXPECT_EQ(store.edgeCounts()[0], 3u + 8u);
        // 2 ms a column: the first gap, 2 to 40 ms, is columns 1 to 19; the second, 46 to 80 ms,
        // columns 23 to 39.
        const LaneColumns lanes = renderLanes(store, {0, 2 * ms, 45}, 90 * ms);
        for (std::size_t column = 0; column < 45; ++column) {
            const bool inGap = (column >= 1 && column <= 19) || (column >= 23 && column <= 39);
            EXPECT_EQ(lanes.unseen[column], inGap ? Glyph::Gap : Glyph::Blank) << column;
        }
        EXPECT_EQ(lanes.lanes[0][21], Glyph::Narrow);  // the pulses counted at 42 ms
    }
}

TEST(RecordIntake, StopsAtAMalformedLineAndSaysWhich) {
    EventStore store;
    RecordIntake intake("bad.jsonl", store);
    const base::Result<void> fed =
        intake.feed("{\"kind\":\"state\",\"seconds\":0,\"register\":\"0x40\"}\nnot json\n");
    ASSERT_FALSE(fed.ok());
    EXPECT_EQ(fed.failure().words, "bad.jsonl:2: not one JSON object");
    EXPECT_EQ(intake.feed("{}\n").failure().words, fed.failure().words) << "nothing after it";
    EXPECT_EQ(store.states(), 1u);
}

}  // namespace
}  // namespace view
