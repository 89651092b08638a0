// SPDX-License-Identifier: MIT
// quorin-simport's reading of a quorin-watch record: the steps and their times, and each kind of
// malformed line refused with its number.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "reading_text.h"
#include "simport/replay_record.h"

namespace {

using watch::testing::readingText;

const std::string kHeader =
    "{\"kind\":\"header\",\"program\":\"quorin-watch 1\",\"port\":\"LPT1\",\"period_ms\":2}\n";
const std::string kState =
    "{\"kind\":\"state\",\"seconds\":0.250000,\"register\":\"0x58\",\"changed\":[],"
    "\"previous_ms\":null}\n";

TEST(ReplayRecord, StepsCountFromTheFirstState) {
    const std::string text =
        kHeader + kState + "\n" +
        "{\"kind\":\"change\",\"seconds\":0.253500,\"register\":\"0x18\",\"pins\":{\"10\":0},"
        "\"changed\":[10],\"previous_ms\":3.500,\"previous_since_start\":true}\n" +
        "{ \"kind\" : \"change\" , \"seconds\" : 1.25 , \"register\" : \"0xFF\" }\n" +
        "{\"kind\":\"overflow\",\"seconds\":2.25,\"previous_sample_seconds\":1.5,"
        "\"overflow_ms\":750.000,\"changes_dropped\":12,\"register\":\"0x40\"}\n" +
        "{\"kind\":\"summary\",\"lines\":{\"10\":{\"changes\":1}}}\n";
    const simport::ReplayRecord record = simport::parseReplayRecord(text, "r.jsonl");
    ASSERT_EQ(record.error, "");
    ASSERT_EQ(record.steps.size(), 4U);
    EXPECT_EQ(record.steps[0].atNs, 0);
    EXPECT_EQ(record.steps[0].value, 0x58);
    EXPECT_EQ(record.steps[1].atNs, 3'500'000);
    EXPECT_EQ(record.steps[1].value, 0x18);
    EXPECT_EQ(record.steps[2].atNs, 1'000'000'000);
    EXPECT_EQ(record.steps[2].value, 0xFF);
    // An overflow's end: the register as it was when the record took up again.
    EXPECT_EQ(record.steps[3].atNs, 2'000'000'000);
    EXPECT_EQ(record.steps[3].value, 0x40);
}

TEST(ReplayRecord, MalformedLinesAreNamedByNumber) {
    struct Case {
        std::string line;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"not json", "not one JSON object"},
        {"{\"kind\":\"change\",\"seconds\":1,\"register\":\"0x10\"", "not one JSON object"},
        {"{\"kind\":\"change\",\"seconds\":1,\"register\":\"0x10\"} {}", "not one JSON object"},
        {"{\"kind\":\"change\",\"seconds\":1,,\"register\":\"0x10\"}", "not one JSON object"},
        {"{\"kind\":\"change\",\"kind\":\"state\",\"seconds\":1,\"register\":\"0x10\"}",
         "not one JSON object"},
        {"{\"kind\":\"header\",\"\\u006bind\":\"change\",\"seconds\":1,\"register\":\"0x10\"}",
         "not one JSON object"},
        {"[1,2]", "not one JSON object"},
        {"{\"seconds\":1,\"register\":\"0x10\"}", "no \"kind\""},
        {"{\"kind\":\"pulse\",\"seconds\":1,\"register\":\"0x10\"}", "unknown kind \"pulse\""},
        {"{\"kind\":\"change\",\"register\":\"0x10\"}", "without \"seconds\""},
        {"{\"kind\":\"change\",\"seconds\":\"1\",\"register\":\"0x10\"}", "without \"seconds\""},
        {"{\"kind\":\"change\",\"seconds\":0.1,\"register\":\"0x10\"}",
         "\"seconds\" is 0.1, before the step before it at 0.25"},
        {"{\"kind\":\"change\",\"seconds\":1}", "without \"register\""},
        {"{\"kind\":\"change\",\"seconds\":1,\"register\":\"16\"}", "without \"register\""},
        {"{\"kind\":\"change\",\"seconds\":1,\"register\":\"0x100\"}", "without \"register\""},
        {"{\"kind\":\"change\",\"seconds\":1,\"register\":16}", "without \"register\""},
    };
    for (const Case& c : cases) {
        const simport::ReplayRecord record =
            simport::parseReplayRecord(kHeader + kState + c.line + "\n" + kState, "r.jsonl");
        EXPECT_TRUE(record.steps.empty()) << c.line;
        EXPECT_EQ(record.error.rfind("r.jsonl:3: ", 0), 0U) << c.line << " -> " << record.error;
        EXPECT_NE(record.error.find(c.says), std::string::npos) << c.line << " -> " << record.error;
    }
    EXPECT_NE(simport::parseReplayRecord(kHeader, "r.jsonl").error.find("no state or change"),
              std::string::npos);
}

// The state at 0 and one change at `seconds`, as written.
std::string changeAt(const std::string& seconds) {
    return "{\"kind\":\"state\",\"seconds\":0,\"register\":\"0x00\"}\n"
           "{\"kind\":\"change\",\"seconds\":" +
           seconds + ",\"register\":\"0x58\"}\n";
}

// Each spelling is read to the nanosecond, rounded to the nearest, with no floating point
// between: up to 10^9 s exactly, and not a nanosecond more.
TEST(ReplayRecord, TimesAreReadExactlyUpToTheLatestReplayTakes) {
    const std::pair<const char*, std::int64_t> read[] = {
        {"0", 0},
        {"-0", 0},
        {"1e-400", 0},
        {"0.0000000004999", 0},
        {"0.0000000005", 1},
        {"1.5e-9", 2},
        {"12.345678", 12'345'678'000},
        {"0.5e1", 5'000'000'000},
        {"100E-2", 1'000'000'000},
        {"1.23456789012e+3", 1'234'567'890'120},
        {"999999999.999999999", 999'999'999'999'999'999},
        {"1000000000.0000000004", simport::kLatestReplayNs},
        {"1e9", simport::kLatestReplayNs},
        {"1000000000", simport::kLatestReplayNs},
    };
    for (const auto& [seconds, ns] : read) {
        const simport::ReplayRecord record = simport::parseReplayRecord(changeAt(seconds), "r");
        ASSERT_EQ(record.error, "") << seconds;
        ASSERT_EQ(record.steps.size(), 2U) << seconds;
        EXPECT_EQ(record.steps[1].atNs, ns) << seconds;
    }

    // Past the latest or before the start: named as written, so that it can be found in the line.
    const std::pair<const char*, const char*> outOfRange[] = {
        {"1000000000.000000001", "later than replay takes (1000000000 at most, about 31 years)"},
        {"1000000000.0000000005", "later than replay takes"},
        {"1e10", "later than replay takes"},
        {"9223372030", "later than replay takes"},
        {"9223372036.854775808", "later than replay takes"},
        {"18446744073.709551616", "later than replay takes"},
        {"1e300", "later than replay takes"},
        {"1e99999999999999999999", "later than replay takes"},
        {"-1", "before the start"},
        {"-0.000000001", "before the start"},
        {"-1e-400", "before the start"},
    };
    // Not numbers at all, or not as JSON writes them.
    const std::pair<const char*, const char*> notNumbers[] = {
        {"\"1\"", "without \"seconds\", a number"},
        {"null", "without \"seconds\", a number"},
        {"[1]", "without \"seconds\", a number"},
        {"NaN", "not one JSON object"},
        {"Infinity", "not one JSON object"},
        {"-Infinity", "not one JSON object"},
        {"+1", "not one JSON object"},
        {".5", "not one JSON object"},
        {"1.", "not one JSON object"},
        {"1e", "not one JSON object"},
        {"01", "not one JSON object"},
    };
    const auto refusal = [](const char* seconds) {
        const simport::ReplayRecord record = simport::parseReplayRecord(changeAt(seconds), "r");
        EXPECT_TRUE(record.steps.empty()) << seconds;
        return record.error;
    };
    for (const auto& [seconds, says] : outOfRange) {
        EXPECT_EQ(
            refusal(seconds).rfind("r:2: \"seconds\" is " + std::string{seconds} + ", " + says, 0),
            0U)
            << seconds << " -> " << refusal(seconds);
    }
    for (const auto& [seconds, says] : notNumbers) {
        EXPECT_EQ(refusal(seconds).rfind("r:2: ", 0), 0U) << seconds << " -> " << refusal(seconds);
        EXPECT_NE(refusal(seconds).find(says), std::string::npos) << refusal(seconds);
    }

    // Times compare to the nanosecond with the step before, not the first; one instant twice is
    // two steps at once.
    const std::string steps =
        "{\"kind\":\"state\",\"seconds\":0,\"register\":\"0x00\"}\n"
        "{\"kind\":\"change\",\"seconds\":0.5,\"register\":\"0x08\"}\n"
        "{\"kind\":\"change\",\"seconds\":5e-1,\"register\":\"0x10\"}\n";
    EXPECT_EQ(simport::parseReplayRecord(steps, "r").steps.size(), 3U);
    EXPECT_EQ(simport::parseReplayRecord(steps + "{\"kind\":\"change\",\"seconds\":0.4999999994,"
                                                 "\"register\":\"0x18\"}\n",
                                         "r")
                  .error,
              "r:4: \"seconds\" is 0.4999999994, before the step before it at 0.5 (a record's "
              "times never go back)");
}

// Pieces of any size, cut anywhere, read as the whole: a line cut in two is one line, the last
// line needs no newline, and the line numbers run on across the pieces.
TEST(ReplayRecord, APieceAtATimeReadsAsTheWhole) {
    const std::string text = kHeader + kState + "\r\n\n" +
                             "{\"kind\":\"change\",\"seconds\":0.5,\"register\":\"0x18\"}\n" +
                             "{\"kind\":\"change\",\"seconds\":0.75,\"register\":\"0xF8\"}";
    for (std::size_t size = 1; size <= 9; ++size) {
        simport::ReplayRecordReader reader("r");
        std::vector<std::pair<std::int64_t, unsigned>> steps;
        const auto keep = [&steps](const simport::ReplayStep& step) {
            steps.emplace_back(step.atNs, step.value);
            return true;
        };
        for (std::size_t at = 0; at < text.size(); at += size)
            ASSERT_EQ(readingText(reader.feed(std::string_view{text}.substr(at, size), keep)),
                      "goes on")
                << size;
        EXPECT_TRUE(steps.size() == 2) << size << ": the last line waits for the end";
        ASSERT_EQ(readingText(reader.finish(keep)), "goes on") << size;
        const std::vector<std::pair<std::int64_t, unsigned>> want = {
            {0, 0x58}, {250'000'000, 0x18}, {500'000'000, 0xF8}};
        EXPECT_EQ(steps, want) << size;
        EXPECT_EQ(reader.steps(), 3U);
    }

    // The same record, a bad line at its end: named by its number however it was cut.
    for (std::size_t size : {1, 4, 64}) {
        simport::ReplayRecordReader reader("r");
        const std::string bad = text + "\n{\"kind\":\"change\"}\n";
        std::string fed = "goes on";
        for (std::size_t at = 0; fed == "goes on" && at < bad.size(); at += size) {
            fed = readingText(
                reader.feed(std::string_view{bad}.substr(at, size), [](auto&) { return true; }));
        }
        EXPECT_EQ(fed.rfind("r:7: a change without \"seconds\"", 0), 0U) << size << " -> " << fed;
        EXPECT_EQ(readingText(reader.feed(kState, [](auto&) { return true; })), fed)
            << "nothing after it";
    }

    // A sink that says stop gets no more steps, and no error is made up.
    simport::ReplayRecordReader reader("r");
    int taken = 0;
    EXPECT_EQ(readingText(reader.feed(text + "\n", [&taken](auto&) { return ++taken < 2; })),
              "stopped");
    EXPECT_EQ(taken, 2);
    EXPECT_EQ(readingText(reader.finish([&taken](auto&) { return ++taken > 0; })), "stopped");
    EXPECT_EQ(taken, 2);
}

// A line may be as long as the bound and no longer, whether it comes whole or in pieces, so that
// a record with no newline in it never fills the memory.
TEST(ReplayRecord, LinesLongerThanTheBoundAreRefusedByNumber) {
    const auto lineOf = [](std::size_t size) {
        std::string line =
            "{\"kind\":\"change\",\"seconds\":0.25,\"register\":\"0x10\",\"note\":\"";
        line.append(size - line.size() - 2, 'x');
        return line + "\"}";
    };
    for (const std::size_t piece : {std::size_t{1000}, std::size_t{1} << 20}) {
        for (const std::size_t size :
             {simport::kLongestRecordLine, simport::kLongestRecordLine + 1}) {
            const std::string text = kState + lineOf(size) + "\n" + kState;
            simport::ReplayRecordReader reader("r");
            std::string fed = "goes on";
            for (std::size_t at = 0; fed == "goes on" && at < text.size(); at += piece) {
                fed = readingText(reader.feed(std::string_view{text}.substr(at, piece),
                                              [](auto&) { return true; }));
            }
            if (size == simport::kLongestRecordLine) {
                EXPECT_EQ(fed, "goes on");
                EXPECT_EQ(readingText(reader.finish([](auto&) { return true; })), "goes on");
                EXPECT_EQ(reader.steps(), 3U);
            } else {
                EXPECT_EQ(fed,
                          "r:2: longer than 65536 bytes (quorin-watch writes "
                          "lines of a few hundred)");
            }
        }
    }
    // No newline at all.
    simport::ReplayRecordReader reader("r");
    const std::string endless(simport::kLongestRecordLine + 1, ' ');
    const std::string fed = readingText(reader.feed(endless, [](auto&) { return true; }));
    EXPECT_EQ(fed.rfind("r:1: longer than", 0), 0U) << fed;
}

}  // namespace
