// SPDX-License-Identifier: MIT
// quorin-simport reading back every kind of line quorin-watch writes, in each of its formats, as
// the states that were sampled; the format told from the first line; text and CSV lines refused
// with their numbers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "reading_text.h"
#include "scripted_run.h"
#include "simport/replay_record.h"

namespace {

using watch::testing::readingText;

using watch::Format;
using Steps = std::vector<std::pair<std::int64_t, unsigned>>;

Steps stepsOf(const simport::ReplayRecord& record) {
    Steps steps;
    for (const simport::ReplayStep& step : record.steps) steps.emplace_back(step.atNs, step.value);
    return steps;
}

std::string withLineEnds(const std::string& text, const std::string& end) {
    std::string out;
    for (const char c : text) out += c == '\n' ? end : std::string{c};
    return out;
}

class ReplayFormats : public ::testing::Test {
  protected:
    void SetUp() override { setenv("TZ", "UTC", 1); }
};

// The scripted run holds a state, changes, bits 0 to 2 changing alone, two gaps and pulses
// counted by interrupt: every format replays the same five states, with or without --levels,
// as an editor saves it (a byte-order mark, CR LF) and as the viewers write a dump back.
TEST_F(ReplayFormats, EveryKindOfLineInEveryFormatReplaysTheSampledStates) {
    const Steps sampled = watch::testing::scriptedStates();
    for (const Format format : {Format::Text, Format::Csv, Format::Jsonl, Format::Vcd}) {
        for (const bool levels : {false, true}) {
            const std::string record = watch::testing::scriptedRun(format, levels);
            SCOPED_TRACE(record);
            const std::vector<std::string> spellings = {
                record,
                "\xEF\xBB\xBF" + withLineEnds(record, "\r\n"),
                "\n\n" + record + "\n",
            };
            for (const std::string& text : spellings) {
                const simport::ReplayRecord read = simport::parseReplayRecord(text, "r");
                EXPECT_EQ(read.error, "");
                EXPECT_EQ(stepsOf(read), sampled);
            }
        }
    }
    // CSV with its note and summary (standard error) taken into the record, around the table.
    const std::string csv = "# quorin-watch 1.0: LPT1 ..., started ...\n" +
                            watch::testing::scriptedRun(Format::Csv, false) +
                            "# summary: 0.090000 s, 11 samples\n";
    EXPECT_EQ(stepsOf(simport::parseReplayRecord(csv, "r")), sampled);
    // A dump as sigrok-cli writes it: its input's sample rate on a line before the dump.
    const std::string sigrok =
        "META samplerate: 1000000\n" + watch::testing::scriptedRun(Format::Vcd, false);
    EXPECT_EQ(stepsOf(simport::parseReplayRecord(sigrok, "r")), sampled);
}

// More than the first byte: a record begins as one of quorin-watch's formats, or it is refused in
// the first line, which names what a record begins with.
TEST_F(ReplayFormats, TheFirstLineSaysTheFormat) {
    const std::string state = "{\"kind\":\"state\",\"seconds\":0,\"register\":\"0x58\"}\n";
    const std::pair<std::string, const char*> refused[] = {
        {"hello\n" + state,
         "r:1: not a record of quorin-watch: it begins with 'hello', where a "
         "record begins with '{' (JSON Lines), a declaration such as $date"},
        {"$dumpvars\n1!\n$end\n", "r:1: not a record of quorin-watch: it begins with '$dumpvars'"},
        {"$datex 1 $end\n", "r:1: not a record of quorin-watch"},
        {"#0\n", "r:1: not a record of quorin-watch"},
        {"time,seconds\n", "r:1: not a record of quorin-watch"},
        {"\n\n# a note\n" + state, "r:3: not a record of quorin-watch: it begins with '# a note'"},
        {"\xFF\xFE{\0\"\0", "r:1: the record is UTF-16 (it begins with a byte-order mark FF FE)"},
        {"\xFE\xFF\0{", "r:1: the record is UTF-16 (it begins with a byte-order mark FE FF)"},
        {"META samplerate: 1000000\n" + state,
         "r:2: '{\"kind\":\"state\",\"seconds\":0,\"register\":\"...' before $enddefinitions"},
        {"", "r: the record is empty"},
        {"\xEF\xBB\xBF\n \n\r\n", "r: the record is empty"},
        {"\xEF\xBB\xBF\xEF\xBB\xBF" + state, "r:1: not a record of quorin-watch"},
    };
    for (const auto& [text, says] : refused) {
        const simport::ReplayRecord read = simport::parseReplayRecord(text, "r");
        EXPECT_EQ(read.error.rfind(says, 0), 0U) << says << " -> " << read.error;
        EXPECT_TRUE(read.steps.empty());
    }
    // A byte-order mark before a dump, and text whose header is the first line.
    const std::string vcd = watch::testing::scriptedRun(Format::Vcd, false);
    EXPECT_EQ(simport::parseReplayRecord("\xEF\xBB\xBF" + vcd, "r").error, "");
    EXPECT_EQ(simport::parseReplayRecord("\xEF\xBB\xBF" + state, "r").steps.size(), 1U);
}

TEST_F(ReplayFormats, MalformedTextAndCsvLinesAreNamedByNumber) {
    const std::string text = watch::testing::scriptedRun(Format::Text, false);
    const std::string csv = watch::testing::scriptedRun(Format::Csv, false);
    // The text record is 23 lines (the header, 8 lines, the summary), the CSV record 10.
    const std::string time = "2026-03-01T14:03:12.100000+00:00";
    const std::pair<std::string, const char*> refused[] = {
        {text + time + " 0.1x 0x58 1 0 0 1 1\n", "r:24: \"seconds\" is 0.1x, not a number"},
        {text + time + " 0.05 0x58 1 0 0 1 1\n",
         "r:24: \"seconds\" is 0.05, before the step before it at 0.086"},
        {text + time + " 0.1 0x158 1 0 0 1 1\n", "r:24: a line without \"register\""},
        {text + time + " 0.1\n", "r:24: not a line of quorin-watch's text"},
        {text + time + " -1 0x58\n", "r:24: \"seconds\" is -1, before the start"},
        {csv + time + ",0.1,0x58,1,0,0,1,1,,,,,change,extra\n",
         "r:11: a row of 14 cells, where the column row has 13"},
        {csv + time + ",0.1,0x58\n", "r:11: a row of 3 cells, where the column row has 13"},
        {csv + time + ",0.1,0x58,1,0,0,1,1,,,,,blip\n", "r:11: unknown kind blip"},
        {csv + time + ",soon,0x58,1,0,0,1,1,,,,,change\n",
         "r:11: \"seconds\" is soon, not a number"},
        {csv + time + ",0.1,,1,0,0,1,1,,,,,change\n", "r:11: a change without \"register\""},
    };
    for (const auto& [record, says] : refused) {
        const simport::ReplayRecord read = simport::parseReplayRecord(record, "r");
        EXPECT_EQ(read.error.rfind(says, 0), 0U) << says << " -> " << read.error;
    }
    // A CSV record made before the kind column: a gap by its empty register, pulses by name.
    const std::string older =
        "time,seconds,register,pin10,pin11,pin12,pin13,pin15,changed,previous_ms,"
        "previous_since_start\n" +
        time + ",0.000000,0x58,1,0,0,1,1,,,\n" + time + ",0.040000,,,,,,,,,\n" + time +
        ",0.040000,0x18,0,0,0,1,1,10,40.000,1\n" + time + ",0.042000,pulses,3,,,,,10,,\n";
    EXPECT_EQ(stepsOf(simport::parseReplayRecord(older, "r")),
              (Steps{{0, 0x58}, {40'000'000, 0x18}}));
}

}  // namespace

namespace {

// The marks of the scripted run as a reader with a mark sink reads them from JSON Lines and VCD:
// the two gaps where they were, the pulses counted with their count, within the samples that
// counted them, and the time the record reached; a replay's steps are the same with the sink as
// without it.
TEST_F(ReplayFormats, GapsAndCountedPulsesAreReadAsMarks) {
    constexpr std::int64_t ms = 1'000'000;
    using Kind = simport::RecordMark::Kind;
    for (const Format format : {Format::Jsonl, Format::Vcd}) {
        for (const bool levels : {false, true}) {
            const std::string record = watch::testing::scriptedRun(format, levels);
            SCOPED_TRACE(record);
            std::vector<simport::RecordMark> marks;
            Steps steps;
            simport::ReplayRecordReader reader("r");
            reader.setMarkSink([&](const simport::RecordMark& mark) { marks.push_back(mark); });
            const auto keep = [&](const simport::ReplayStep& step) {
                steps.emplace_back(step.atNs, step.value);
                return true;
            };
            ASSERT_EQ(readingText(reader.feed(record, keep)), "goes on");
            // The run's end, after its last change: JSON Lines' summary, the dump's last stamp,
            // before the end of the record is known.
            EXPECT_EQ(reader.reachedNs(), watch::testing::kScriptEndNs);
            ASSERT_EQ(readingText(reader.finish(keep)), "goes on");
            EXPECT_EQ(steps, watch::testing::scriptedStates());
            ASSERT_EQ(marks.size(), 4u);
            EXPECT_EQ(marks[0].kind, Kind::Gap);
            EXPECT_EQ(marks[0].fromNs, 2 * ms);
            EXPECT_EQ(marks[0].toNs, 40 * ms);
            EXPECT_EQ(marks[2].kind, Kind::Gap);
            EXPECT_EQ(marks[2].fromNs, 46 * ms);
            EXPECT_EQ(marks[2].toNs, 80 * ms);
            // JSON Lines gives the two samples around the pulses; VCD the ticks they are drawn in,
            // right after the sample that counted them.
            for (const auto& [index, count, sampleNs] :
                 {std::tuple{1, 3u, 42 * ms}, std::tuple{3, 1u, 82 * ms}}) {
                const simport::RecordMark& pulses = marks[static_cast<std::size_t>(index)];
                EXPECT_EQ(pulses.kind, Kind::Pulses);
                EXPECT_EQ(pulses.count, count);
                EXPECT_GE(pulses.fromNs, sampleNs - 2 * ms);
                EXPECT_LE(pulses.toNs, sampleNs + ms);
                EXPECT_LT(pulses.fromNs, pulses.toNs);
            }
        }
    }
}

}  // namespace
