// SPDX-License-Identifier: MIT
// quorin-simport's reading of a VCD record: quorin-watch's own and the viewers' spellings of it
// read as the same steps, and each kind of malformed dump refused with its line's number.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "reading_text.h"
#include "simport/replay_record.h"

namespace {

using watch::testing::readingText;

using Steps = std::vector<std::pair<std::int64_t, unsigned>>;

Steps stepsOf(const simport::ReplayRecord& record) {
    Steps steps;
    for (const simport::ReplayStep& step : record.steps) steps.emplace_back(step.atNs, step.value);
    return steps;
}

// Definitions as quorin-watch writes them, with pin 11's wire as given.
std::string definitions(const std::string& busy, const std::string& timescale = "1 us") {
    return "$date 2026-03-01T14:03:12.000000+00:00 $end\n"
           "$version quorin-watch 1.0 $end\n"
           "$timescale " +
           timescale +
           " $end\n"
           "$comment LPT1 via /dev/port\n  on two lines $end\n"
           "$scope module LPT1 $end\n"
           "$var wire 1 ! pin10_nAck $end\n"
           "$var wire 1 \" " +
           busy +
           " $end\n"
           "$var wire 1 # pin12_PError $end\n"
           "$var wire 1 $ pin13_Select $end\n"
           "$var wire 1 % pin15_nFault $end\n"
           "$upscope $end\n$enddefinitions $end\n";
}
const std::string kStart = "#0\n$dumpvars\n1!\n0\"\n0#\n1$\n1%\n$end\n";

TEST(ReplayVcd, StatesAtEachStampAsRegisterValues) {
    // A change, a stamp with no change, two changes at one stamp, a pulse a tick long, the end.
    const std::string body =
        "#3000\n0!\n#4000\n#10000\n1\"\n1#\n#10001\n1!\n#10002\n0!\n#12000\n$comment the "
        "summary\n  pin 10 $end\n";
    const Steps bits = {
        {0, 0x58}, {3'000'000, 0x18}, {10'000'000, 0xB8}, {10'001'000, 0xF8}, {10'002'000, 0xB8}};
    const simport::ReplayRecord record =
        simport::parseReplayRecord(definitions("pin11_nBusy") + kStart + body, "r.vcd");
    ASSERT_EQ(record.error, "");
    EXPECT_EQ(stepsOf(record), bits);

    // pin11_Busy is the line's level: bit 7 is its inverse.
    Steps levels = bits;
    for (auto& [atNs, value] : levels) value ^= 0x80;
    EXPECT_EQ(stepsOf(simport::parseReplayRecord(definitions("pin11_Busy") + kStart + body, "r")),
              levels);

    // As sigrok-cli and fst2vcd write it back: values on the stamp's line, the time scale spelt
    // "1us" on lines of its own, the first values without $dumpvars; a later time 0, and ns ticks.
    const std::string sigrok = definitions("pin11_nBusy", "\n\t1us\n") +
                               "#0 1! 0\" 0# 1$ 1%\n#3000 0!\n#4000\n#10000 1\" 1#\n"
                               "#10001 1!\n#10002 0!\n#12000\n";
    EXPECT_EQ(stepsOf(simport::parseReplayRecord(sigrok, "r")), bits);
    const simport::ReplayRecord ns = simport::parseReplayRecord(
        definitions("pin11_nBusy", "10 ns") + "#5 1! 0\" 0# 1$ 1%\n#7 0!\n", "r");
    EXPECT_EQ(stepsOf(ns), (Steps{{0, 0x58}, {20, 0x18}})) << ns.error;

    // A stamp written again is the same time, not one going back.
    const simport::ReplayRecord again =
        simport::parseReplayRecord(definitions("pin11_nBusy") + kStart + "#5\n0!\n#5\n1#\n", "r");
    ASSERT_EQ(again.error, "");
    EXPECT_EQ(stepsOf(again).back(), (std::pair<std::int64_t, unsigned>{5'000, 0x38}));

    // A record is told from JSON Lines by its first non-blank byte.
    EXPECT_EQ(simport::parseReplayRecord("\n  \n" + definitions("pin11_nBusy") + kStart, "r").error,
              "");
}

// The marks: a gap changes no line; while pin10_counted is 1, pin 10's drawn pulses are not
// replayed. An older record wrote both as comments among the values: its drawn pulses replay.
TEST(ReplayVcd, GapsAndCountedPulsesInEitherForm) {
    std::string marked = definitions("pin11_nBusy");
    marked.replace(marked.find("$upscope"), 0,
                   "$var wire 1 & gap $end\n$var wire 1 ' pin10_counted $end\n");
    const std::string start = "#0\n$dumpvars\n1!\n0\"\n0#\n1$\n1%\n0&\n0'\n$end\n";
    const std::string body =
        "#2000\n1&\n#52000\n0&\n0!\n#52001\n1!\n1'\n#52002\n0!\n#52003\n1!\n#52004\n0!\n0'\n"
        "#53000\n1#\n#60000\n";
    const Steps sampled = {{0, 0x58}, {52'000'000, 0x18}, {53'000'000, 0x38}};
    const simport::ReplayRecord record = simport::parseReplayRecord(marked + start + body, "r");
    EXPECT_EQ(record.error, "");
    EXPECT_EQ(stepsOf(record), sampled);

    // As sigrok-cli writes it back: the marks' values on the stamps' lines.
    const std::string sigrok = marked +
                               "#0 1! 0\" 0# 1$ 1% 0& 0'\n#2000 1&\n#52000 0! 0&\n#52001 1! 1'\n"
                               "#52002 0!\n#52003 1!\n#52004 0! 0'\n#53000 1#\n#60000\n";
    EXPECT_EQ(stepsOf(simport::parseReplayRecord(sigrok, "r")), sampled);

    const std::string older =
        definitions("pin11_nBusy") + kStart +
        "$comment gap: no sample for 50.000 ms, from 0.002000 s to 0.052000 s $end\n#52000\n0!\n"
        "$comment 1 pulse of pin10_nAck counted by interrupt $end\n#52001\n1!\n#52002\n0!\n"
        "#53000\n1#\n#60000\n";
    EXPECT_EQ(stepsOf(simport::parseReplayRecord(older, "r")), (Steps{{0, 0x58},
                                                                      {52'000'000, 0x18},
                                                                      {52'001'000, 0x58},
                                                                      {52'002'000, 0x18},
                                                                      {53'000'000, 0x38}}));

    // A mark declared twice is refused as a pin is.
    std::string twice = marked;
    twice.replace(twice.find("$upscope"), 0, "$var wire 1 ( gap $end\n");
    EXPECT_EQ(simport::parseReplayRecord(twice + start, "r")
                  .error.rfind("r:14: the wire gap repeats a pin or a code declared before", 0),
              0U);
}

// Each unit and factor of a time scale: a change at #3 falls at three ticks.
TEST(ReplayVcd, TimeScalesAsNanosecondsATick) {
    const std::pair<const char*, std::int64_t> cases[] = {
        {"1 s", 1'000'000'000}, {"100 ms", 100'000'000}, {"1 ms", 1'000'000}, {"10 ms", 10'000'000},
        {"100 us", 100'000},    {"10 us", 10'000},       {"100 ns", 100},     {"1 ns", 1},
    };
    for (const auto& [timescale, tickNs] : cases) {
        const simport::ReplayRecord record = simport::parseReplayRecord(
            definitions("pin11_nBusy", timescale) + kStart + "#3\n0!\n", "r");
        EXPECT_EQ(stepsOf(record), (Steps{{0, 0x58}, {3 * tickNs, 0x18}}))
            << timescale << ": " << record.error;
    }
    // The latest stamp a replay takes, 10^9 s.
    const simport::ReplayRecord latest = simport::parseReplayRecord(
        definitions("pin11_nBusy", "1 us") + kStart + "#1000000000000000\n0!\n", "r");
    EXPECT_EQ(stepsOf(latest), (Steps{{0, 0x58}, {simport::kLatestReplayNs, 0x18}}))
        << latest.error;
}

TEST(ReplayVcd, MalformedDumpsAreNamedByLine) {
    struct Case {
        std::string text;
        const char* says;  // "LINE: why", the start of what follows "r.vcd:"
    };
    const std::string ok = definitions("pin11_nBusy");
    const auto replaced = [&ok](const std::string& from, const std::string& to) {
        std::string text = ok;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    const std::vector<Case> cases = {
        {replaced("1 us", "1 ps"), "3: $timescale 1ps: a replay takes 1, 10 or 100"},
        {replaced("1 us", "3 us"), "3: $timescale 3us"},
        {replaced("$timescale 1 us $end", ""), "13: $enddefinitions before any $timescale"},
        {replaced("pin12_PError", "pin12_Paper"), "9: a wire named pin12_Paper, which is none"},
        {replaced("1 # pin12", "8 # pin12"), "9: the wire pin12_PError is 8 bits wide"},
        {replaced("# pin12_PError", "! pin12_PError"), "9: the wire pin12_PError repeats"},
        {replaced("pin12_PError", "pin10_nAck"), "9: the wire pin10_nAck repeats"},
        {replaced("$var wire 1 % pin15_nFault $end\n", "$var wire 1 % gap $end\n"),
         "13: $enddefinitions after 4 of the five pins' wires"},
        {ok + "#0\n$dumpvars\n1!\n0\"\n0#\n1$\n$end\n#5\n",
         "21: the state at #0 gives no value to the wire pin15_nFault"},
        {ok + kStart + "#5\nx!\n", "23: 'x!': an unknown level"},
        {ok + kStart + "#5\nb101 !\n", "23: 'b101' is neither a time stamp nor"},
        {ok + kStart + "#5\n1&\n", "23: '1&' names no declared wire"},
        {ok + kStart + "#5\n#4\n", "23: #4 comes after #5 (a record's times never go back)"},
        {ok + kStart + "#5x\n", "22: '#5x' is not a time stamp"},
        {ok + kStart + "#1000000000000001\n", "22: #1000000000000001 is later than replay"},
        {ok + kStart + "#99999999999999999999999\n", "22: #99999999999999999999999 is later"},
        {ok + kStart + "$comment never ended\n", "22: the record ends inside $comment"},
        {replaced("$enddefinitions $end\n", "") + "\n", "13: the record ends before"},
        {replaced("$upscope $end\n", "1! $upscope $end\n"), "12: '1!' before $enddefinitions"},
    };
    for (const Case& c : cases) {
        const simport::ReplayRecord record = simport::parseReplayRecord(c.text, "r.vcd");
        EXPECT_TRUE(record.steps.empty()) << c.says;
        EXPECT_EQ(record.error.rfind(std::string{"r.vcd:"} + c.says, 0), 0U)
            << c.says << " -> " << record.error;
    }
    EXPECT_EQ(simport::parseReplayRecord(ok, "r.vcd").error,
              "r.vcd: holds no state or change to replay");
}

// A declaration spanning lines is held to a line's bound (64 KiB of words) and refused in one line
// naming where it began and where it passed it; a comment's words are not kept, and any length
// of them is read.
TEST(ReplayVcd, ADeclarationSpanningLinesIsBoundedAsALineIs) {
    // Line 2 opens the block; each line after it holds a word of 7 bytes, 8 counted with its
    // space: the 8193rd, on line 8195, passes 65536 bytes.
    std::string words;
    for (int i = 0; i < 9000; ++i) words += "abcdefg\n";
    for (const char* block : {"$scope", "$var", "$timescale", "$upscope", "$attrbegin"}) {
        const std::string text = "$date 2026 $end\n" + std::string{block} + "\n" + words + "$end\n";
        EXPECT_EQ(simport::parseReplayRecord(text, "r").error,
                  "r:8195: the " + std::string{block} +
                      " begun on line 2 runs past 65536 bytes without its $end (a declaration is "
                      "a few words)");
    }
    // Up to the bound it is read: an unknown declaration's words are passed over.
    std::string within;
    for (int i = 0; i < 8192; ++i) within += "abcdefg\n";
    std::string record = definitions("pin11_nBusy");
    record.replace(record.find("$scope"), 0, "$attrbegin\n" + within + "$end\n");
    EXPECT_EQ(simport::parseReplayRecord(record + kStart, "r").error, "");
    // A comment of any length, among the declarations or the values.
    std::string comment = "$comment\n";
    for (int i = 0; i < 20; ++i) comment += words;
    comment += "$end\n";
    const simport::ReplayRecord commented = simport::parseReplayRecord(
        comment + definitions("pin11_nBusy") + kStart + comment + "#5\n0!\n", "r");
    EXPECT_EQ(commented.error, "");
    EXPECT_EQ(commented.steps.size(), 2U);
}

// Fed a byte at a time, a sink that says stop gets no more states.
TEST(ReplayVcd, PiecesAndAStoppingSink) {
    const std::string text = definitions("pin11_nBusy") + kStart + "#3000\n0!\n#4000\n1!\n#5000\n";
    simport::ReplayRecordReader reader("r");
    Steps steps;
    for (const char c : text) {
        ASSERT_EQ(readingText(reader.feed({&c, 1},
                                          [&steps](const simport::ReplayStep& step) {
                                              steps.emplace_back(step.atNs, step.value);
                                              return true;
                                          })),
                  "goes on");
    }
    ASSERT_EQ(readingText(reader.finish([](auto&) { return true; })), "goes on");
    EXPECT_EQ(steps, (Steps{{0, 0x58}, {3'000'000, 0x18}, {4'000'000, 0x58}}));

    simport::ReplayRecordReader stopping("r");
    int taken = 0;
    EXPECT_EQ(readingText(stopping.feed(text, [&taken](auto&) { return ++taken < 2; })), "stopped");
    EXPECT_EQ(taken, 2);
}

}  // namespace
