// SPDX-License-Identifier: MIT
// The four writers against one sequence of events: the state, a change, a gap, an overflow, a
// change outside a trigger's windows, a window with its firing and its end. Each format's lines for
// the kinds the capture engine added, exactly, in their place; each record replays as the states it
// holds (text and CSV take up after an overflow at the next state they write: their overflow line
// holds a count).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "record_text.h"
#include "simport/replay_record.h"
#include "watch/record.h"

namespace {

using watch::Format;

constexpr std::int64_t kMs = 1'000'000;
constexpr std::int64_t kStart = 1'772'373'792LL * 1'000'000'000;  // 2026-03-01T14:03:12 UTC

std::string record(Format format) {
    watch::Recorder recorder(format, false, kStart, 2 * kMs, true);
    watch::PortHeader port{"quorin-watch 1", "LPT1", 0x379, "/dev/port", 2 * kMs, {}};
    port.gapThresholdNs = 8 * kMs;
    std::string out = recorder.header(port);
    out += recorder.sample(0, 0x58);
    out += recorder.sample(2 * kMs, 0x18);
    out += recorder.gap(2 * kMs, 5 * kMs);
    out += recorder.sample(5 * kMs, 0x18);
    out += recorder.overflow(6 * kMs, 7 * kMs, 3, 0x08);
    // Pin 10 up outside the trigger's windows: not written, but the state the window opens with.
    std::string unwritten;
    recorder.event(
        watch::captureEvent(watch::CaptureEvent::Kind::Change, 7'500'000, 7 * kMs, 0, 0x48),
        unwritten, false);
    EXPECT_EQ(unwritten, "");
    recorder.window(true, 8 * kMs, 0, out);
    recorder.trigger({9 * kMs, 4, watch::Edge::Fall, false}, out);
    out += recorder.sample(9 * kMs, 0x40);
    recorder.window(false, 11 * kMs, 1, out);
    watch::RunFigures run;
    run.elapsedNs = 12 * kMs;
    if (!recorder.summaryOnStandardError()) out += recorder.summary(run);
    return out;
}

// The lines of `text` that are one of `wanted`, in order.
std::vector<std::string> found(const std::string& text, const std::vector<std::string>& wanted) {
    std::vector<std::string> out;
    for (const std::string& line : watch::testing::lines(text)) {
        for (const std::string& want : wanted) {
            if (line == want) out.push_back(line);
        }
    }
    return out;
}

class RecordWriters : public ::testing::Test {
  protected:
    void SetUp() override { setenv("TZ", "UTC", 1); }
};

TEST_F(RecordWriters, EachFormatsLinesForTheEnginesKindsInPlace) {
    const std::string t = "2026-03-01T14:03:12.0";
    struct Case {
        Format format;
        std::vector<std::string> lines;  // the overflow, the window, the trigger, the window's end
    };
    const Case cases[] = {
        {Format::Text,
         {"# overflow: the buffer was full for 1.000 ms from 0.006000 s to 0.007000 s: 3 changes "
          "were not recorded; the register read 0x08 at its end",
          t + "08000+00:00     0.008000  0x48   1  0  0  0  1  (window: the state at its start)",
          "# trigger: pin 15 fell at 0.009000 s",
          "# window ends at 0.011000 s after 1 trigger; nothing is recorded until the next"}},
        {Format::Csv,
         {t + "07000+00:00,0.007000,overflow,3,,,,,,1.000,,0.006000,overflow",
          t + "08000+00:00,0.008000,0x48,1,0,0,0,1,,,,,window",
          t + "09000+00:00,0.009000,fell,,,,,,15,,,,trigger",
          t + "11000+00:00,0.011000,,1,,,,,,,,,window_end"}},
        {Format::Jsonl,
         {R"({"kind":"overflow","time":")" + t +
              R"(07000+00:00","seconds":0.007000,"previous_sample_seconds":0.006000,)"
              R"("overflow_ms":1.000,"changes_dropped":3,"register":"0x08"})",
          R"({"kind":"window","time":")" + t +
              R"(08000+00:00","seconds":0.008000,"register":"0x48",)"
              R"("pins":{"10":1,"11":0,"12":0,"13":0,"15":1}})",
          R"({"kind":"trigger","time":")" + t +
              R"(09000+00:00","seconds":0.009000,"pin":15,"edge":"fall","high":false})",
          R"({"kind":"window_end","time":")" + t +
              R"(11000+00:00","seconds":0.011000,"triggers":1})"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.format));
        const std::string text = record(c.format);
        EXPECT_EQ(found(text, c.lines), c.lines) << text;
    }
    // The dump: the marks over the overflow (then pin 13 as at its end), the window and the
    // firing, a tick up after its change; values only, up to the summary's comments.
    const std::string vcd = record(Format::Vcd);
    const std::string body = vcd.substr(vcd.find("$enddefinitions $end\n") + 21);
    EXPECT_EQ(body.substr(0, body.find("$comment")),
              "#0\n$dumpvars\n1!\n0\"\n0#\n1$\n1%\n0&\n0(\n0)\n0*\n$end\n"
              "#2000\n0!\n1&\n#5000\n0&\n#6000\n1(\n#7000\n0(\n0$\n"
              "#8000\n1)\n1!\n#9000\n1*\n0%\n#9001\n0*\n#11000\n0)\n#12000\n")
        << vcd;
    EXPECT_NE(vcd.find("$var wire 1 ) window $end\n$var wire 1 * trigger $end\n"),
              std::string::npos);
}

// The states each record replays, and when: (milliseconds, register).
std::vector<std::pair<std::int64_t, unsigned>> replayed(const std::string& text) {
    const simport::ReplayRecord read = simport::parseReplayRecord(text, "r");
    EXPECT_EQ(read.error, "");
    std::vector<std::pair<std::int64_t, unsigned>> states;
    for (const simport::ReplayStep& step : read.steps) {
        if (states.empty() || states.back().second != step.value)
            states.emplace_back(step.atNs / kMs, step.value);
    }
    return states;
}

TEST_F(RecordWriters, EachRecordReplaysAsTheStatesItHolds) {
    using States = std::vector<std::pair<std::int64_t, unsigned>>;
    const States withOverflowsEnd = {{0, 0x58}, {2, 0x18}, {7, 0x08}, {8, 0x48}, {9, 0x40}};
    const States fromTheWindow = {{0, 0x58}, {2, 0x18}, {8, 0x48}, {9, 0x40}};
    EXPECT_EQ(replayed(record(Format::Jsonl)), withOverflowsEnd);
    EXPECT_EQ(replayed(record(Format::Vcd)), withOverflowsEnd);
    EXPECT_EQ(replayed(record(Format::Text)), fromTheWindow);
    EXPECT_EQ(replayed(record(Format::Csv)), fromTheWindow);
}

}  // namespace
