// SPDX-License-Identifier: MIT
// The screen as composed for a terminal of a given size, read as text: lane names and edge
// counts, the time axis with its unit, the cursor's line, what was not seen, a screen too small;
// and the command line, times and sizes as a user writes them.
#include <gtest/gtest.h>

#include "view/options.h"
#include "view/screen.h"
#include "view/time_text.h"

namespace view {
namespace {

constexpr std::int64_t ms = 1'000'000;

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(Screen, NamesTheLanesCountsTheirEdgesAndLabelsTheAxis) {
    EventStore store;
    store.take({RecordEvent::Kind::State, 0, 0, 0, 0});
    for (int i = 1; i <= 40; ++i)
        store.take({RecordEvent::Kind::State, i * ms, i * ms,
                    i % 2 ? std::uint8_t{0x18} : std::uint8_t{0}, 0});
    store.take({RecordEvent::Kind::Gap, 41 * ms, 43 * ms, 0, 0});
    Viewer viewer(9);
    SourceStatus source;
    source.name = "/records/walk.jsonl";
    const Frame frame = composeScreen(store, viewer, source, 80, 24, 50 * ms);
    const std::string text = frame.text();
    for (const char* name :
         {"Pin 10 nAck", "Pin 11 nBusy", "Pin 12 PError", "Pin 13 Select", "Pin 15 nFault"})
        EXPECT_TRUE(contains(text, name)) << name << "\n" << text;
    EXPECT_TRUE(contains(text, "40 edges")) << text;
    EXPECT_TRUE(contains(text, "0 edges")) << text;
    EXPECT_EQ(frame.rowText(0),
              "quorin-view  walk.jsonl  following  1 ms a column  41 states, 1 gaps");
    EXPECT_TRUE(contains(text, "0.01 s")) << text;  // ticks every 10 ms, labelled in seconds
    EXPECT_TRUE(contains(text, "cursor 0.050000 s  10:0 11:0 12:0 13:0 15:0")) << text;
    EXPECT_TRUE(contains(text, "Pin 10 nAck: low, no edge before")) << text;
    EXPECT_TRUE(contains(text, "q quit")) << text;
    // The gap is under the lanes, in its columns.
    std::size_t unseenRow = 0;
    for (std::size_t row = 0; row < frame.height(); ++row)
        if (frame.rowText(row).rfind("not seen", 0) == 0) unseenRow = row;
    ASSERT_NE(unseenRow, 0u);
    EXPECT_TRUE(contains(frame.rowText(unseenRow), "░░")) << frame.rowText(unseenRow);
    // The cursor's column is marked.
    EXPECT_TRUE(frame.at(unseenRow - 2, 79).reverse);
    EXPECT_FALSE(frame.at(unseenRow - 2, 70).reverse);
}

TEST(Screen, FitsTheSmallestTerminalItDrawsOnRowByRow) {
    EventStore store;
    store.take({RecordEvent::Kind::State, 0, 0, 0x10, 0});
    store.take({RecordEvent::Kind::State, 5 * ms, 5 * ms, 0, 0});
    const Frame frame =
        composeScreen(store, Viewer(9), SourceStatus{}, kSmallestWidth, kSmallestHeight, 30 * ms);
    EXPECT_EQ(frame.rowText(2), "Pin 10 nAck");
    EXPECT_EQ(frame.rowText(10).substr(0, 13), "Pin 15 nFault");
    EXPECT_EQ(frame.rowText(12), "not seen");
    EXPECT_EQ(frame.rowText(13).substr(0, 4), "time");
    EXPECT_TRUE(contains(frame.rowText(14), "0.01 s")) << frame.text();
    EXPECT_EQ(frame.rowText(15), "Pin 10 nAck: low, no edge before");
    EXPECT_EQ(frame.rowText(16).substr(0, 6), "cursor");
    EXPECT_EQ(frame.rowText(17).substr(0, 6), "q quit");
}

TEST(Screen, SaysWhenTheTerminalIsTooSmallOrTheRecordStopped) {
    EventStore store;
    Viewer viewer(9);
    const Frame small = composeScreen(store, viewer, {}, 30, 10, 0);
    EXPECT_EQ(small.rowText(0) + small.rowText(1) + small.rowText(2),
              "terminal too small (30x10): quorin-view needs 40x18");
    SourceStatus stopped;
    stopped.name = "bad.jsonl";
    stopped.ended = true;
    stopped.error = "bad.jsonl:3: not one JSON object";
    EXPECT_EQ(composeScreen(store, viewer, stopped, 120, 20, 0).rowText(1),
              "reading stopped: bad.jsonl:3: not one JSON object");
    EXPECT_EQ(composeScreen(store, viewer, {}, 120, 20, 0).rowText(1),
              "waiting for the record's first state");
}

TEST(TimeText, WritesDurationsWithUnitsAndReadsTheUsersOnes) {
    EXPECT_EQ(roundedDurationText(1'000), "1 us");
    EXPECT_EQ(roundedDurationText(2'500'000), "2.5 ms");
    EXPECT_EQ(roundedDurationText(10'000'000'000), "10 s");
    EXPECT_EQ(roundedDurationText(250), "250 ns");
    EXPECT_EQ(secondsAt(12'345'678'901, 6), "12.345679 s");
    EXPECT_EQ(secondsAt(1'500'000'000, 0), "2 s");
    EXPECT_EQ(frequencyText(1250), "1.25 kHz");
    EXPECT_EQ(parseDuration("2ms"), 2'000'000);
    EXPECT_EQ(parseDuration("1.5s"), 1'500'000'000);
    EXPECT_EQ(parseDuration("500 us"), 500'000);
    for (const char* bad : {"2", "ms", "-1ms", "1..2s", "0s", "2 min"})
        EXPECT_FALSE(parseDuration(bad)) << bad;
    EXPECT_EQ(parseSize("64M"), 64u << 20);
    EXPECT_EQ(parseSize("2GiB"), 2ULL << 30);
    for (const char* bad : {"", "0M", "12T", "M", "1.5G"}) EXPECT_FALSE(parseSize(bad)) << bad;
}

TEST(Options, TakeARecordAZoomAndAHistoryAndRefuseTheRest) {
    const auto parse = [](std::vector<std::string> words) { return parseOptions(words); };
    const base::Result<Options> plain = parse({});
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->file.empty());
    const base::Result<Options> full = parse({"--zoom=2ms", "--history", "64M", "rec.vcd"});
    ASSERT_TRUE(full);
    EXPECT_EQ(kZoomSteps[full->zoomStep], 2'000'000);
    EXPECT_EQ(full->historyBytes, 64u << 20);
    EXPECT_EQ(full->file, "rec.vcd");
    EXPECT_EQ(parse({"--help", "--bad"})->asked, Options::Asked::Help);
    const std::pair<std::vector<std::string>, const char*> refused[] = {
        {{"--zoom", "20s"}, "--zoom takes"},
        {{"--zoom"}, "--zoom takes"},
        {{"--history", "100K"}, "--history takes"},
        {{"--colour"}, "unknown option '--colour'"},
        {{"a.jsonl", "b.jsonl"}, "one record at a time"},
    };
    for (const auto& [words, why] : refused) {
        const base::Result<Options> result = parse(words);
        ASSERT_FALSE(result) << why;
        EXPECT_TRUE(contains(result.failure().words, why)) << result.failure().words;
    }
}

}  // namespace
}  // namespace view
