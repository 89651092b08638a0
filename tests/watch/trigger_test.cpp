// SPDX-License-Identifier: MIT
// --trigger on the engine with a scripted register and the test's clock: only the windows around
// each firing are written, from --before ahead of it (taken from what the buffer held) to --after
// behind the last firing in the window, both edges included; a firing inside a window carries it
// on; the record takes up in each window from the state at its start; --trigger-once keeps the
// first window only; the summary's measurements are the whole run's.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine_run.h"
#include "record_text.h"

namespace {

using watch::testing::FakeClock;
using watch::testing::ScriptedRegister;

constexpr std::int64_t kMs = 1'000'000;
constexpr int kPin12 = 0x20;
constexpr int kPin13 = 0x10;
constexpr int kPin15 = 0x08;

// Sampled every millisecond from 0: at each time the bits that toggle. Pin 15 falls at 13 ms
// (a window of 10 to 15 ms), then at 26 and 28 ms (one window, 23 to 30 ms).
std::vector<int> script() {
    const std::map<int, int> toggles = {{9, kPin12},  {10, kPin13}, {12, kPin13}, {13, kPin15},
                                        {15, kPin13}, {16, kPin13}, {20, kPin15}, {22, kPin12},
                                        {23, kPin13}, {26, kPin15}, {27, kPin15}, {28, kPin15},
                                        {30, kPin13}, {31, kPin13}};
    std::vector<int> values;
    int value = kPin15;
    for (int ms = 0; ms <= 40; ++ms) {
        if (toggles.count(ms) != 0) value ^= toggles.at(ms);
        values.push_back(value);
    }
    return values;
}

struct Row {
    std::string kind;
    std::int64_t ms;  // its time, to the millisecond
    std::string reg;
};

std::vector<Row> rows(const std::string& csv) {
    std::vector<Row> out;
    for (const std::string& line : watch::testing::lines(csv)) {
        const std::vector<std::string> cells = watch::testing::split(line, ',');
        out.push_back({cells.back(), std::llround(std::stod(cells[1]) * 1000), cells[2]});
    }
    return out;
}

watch::testing::EngineRun run(bool once) {
    ScriptedRegister reg(script());
    watch::SamplerSettings settings;
    settings.periodNs = kMs;
    settings.durationNs = 40 * kMs + 1;
    watch::Trigger trigger;
    trigger.row = 4;  // pin 15
    trigger.edge = watch::Edge::Fall;
    trigger.beforeNs = 3 * kMs;
    trigger.afterNs = 2 * kMs;
    trigger.once = once;
    FakeClock clock;
    return watch::testing::runEngine(reg, settings, clock, watch::Format::Csv, nullptr,
                                     &watch::testing::g_noStop, trigger);
}

TEST(Trigger, OnlyTheWindowsAroundItsFiringsAreWrittenTheirEdgesIncluded) {
    const watch::testing::EngineRun got = run(false);
    const std::vector<Row> record = rows(got.record);
    std::vector<std::string> said;
    for (const Row& row : record) said.push_back(row.kind + "@" + std::to_string(row.ms));
    const std::vector<std::string> want = {
        // 10 is 13 less --before, 15 is 13 and --after: both in; 9 and 16 out.
        "window@10", "change@10", "change@12", "trigger@13", "change@13", "change@15",
        "window_end@15",
        // 26's window from 23 is carried on by the firing at 28, to 30.
        "window@23", "change@23", "trigger@26", "change@26", "change@27", "trigger@28", "change@28",
        "change@30", "window_end@30"};
    EXPECT_EQ(said, want) << got.record;
    // Each window takes up from the state at its start, which the changes before it, unwritten,
    // made: pin 12 up at 9 ms (0x28); by 23 ms pin 15 back up and pin 12 down again (0x08).
    ASSERT_EQ(record.size(), want.size());
    EXPECT_EQ(record[0].reg, "0x28") << got.record;
    EXPECT_EQ(record[7].reg, "0x08") << got.record;
    // The measurements are the whole run's: all 14 changes, and pin 13's 8.
    EXPECT_EQ(got.figures.changes, 14U);
}

TEST(Trigger, OnceKeepsTheFirstWindowOnly) {
    const watch::testing::EngineRun got = run(true);
    std::vector<std::string> said;
    for (const Row& row : rows(got.record)) said.push_back(row.kind + "@" + std::to_string(row.ms));
    const std::vector<std::string> want = {"window@10", "change@10", "change@12",    "trigger@13",
                                           "change@13", "change@15", "window_end@15"};
    EXPECT_EQ(said, want) << got.record;
    EXPECT_EQ(got.drained.ending, watch::Ending::Limit);
}

}  // namespace
