// SPDX-License-Identifier: MIT
// quorin-watch's arguments: what each accepted one sets, and one clear refusal for each bad one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "watch/options.h"

namespace {

using watch::parseArguments;

TEST(Arguments, NoneMeansLpt1EveryTwoMillisecondsAsText) {
    const base::Result<watch::Options> parsed = parseArguments({});
    ASSERT_TRUE(parsed.ok());
    EXPECT_EQ(parsed->port.kind, port::PortRequest::Kind::Lpt1);
    EXPECT_EQ(parsed->periodNs, 2'000'000);
    EXPECT_EQ(parsed->format, watch::Format::Text);
    EXPECT_FALSE(parsed->count);
    EXPECT_FALSE(parsed->durationS);
    EXPECT_FALSE(parsed->levels);
    EXPECT_EQ(parsed->bufferBytes, 64U << 20);
    EXPECT_FALSE(parsed->gapNs);
    EXPECT_FALSE(parsed->realtime);
    EXPECT_EQ(parsed->cpu, -1);
}

TEST(Arguments, EachOptionSetsItsValueInBothSpellings) {
    for (const auto& words : std::vector<std::vector<std::string>>{
             {"--base", "0xd010", "--period", "1000", "--count", "7", "--duration", "2.5",
              "--format", "csv", "--levels", "--gap", "3s", "--buffer", "1GiB", "--realtime",
              "--cpu", "3"},
             {"--base=0XD010", "--period=1000", "--count=7", "--duration=2.5", "--format=csv",
              "--levels", "--gap=3s", "--buffer=1G", "--realtime", "--cpu=3"}}) {
        const base::Result<watch::Options> parsed = parseArguments(words);
        ASSERT_TRUE(parsed.ok()) << parsed.failure().words;
        EXPECT_EQ(parsed->port.kind, port::PortRequest::Kind::Base);
        EXPECT_EQ(parsed->port.base, 0xd010);
        EXPECT_EQ(parsed->periodNs, 1'000'000'000);
        EXPECT_EQ(parsed->count, 7UL);
        EXPECT_EQ(parsed->durationS, 2.5);
        EXPECT_EQ(parsed->format, watch::Format::Csv);
        EXPECT_TRUE(parsed->levels);
        EXPECT_EQ(parsed->gapNs, 3'000'000'000);
        EXPECT_EQ(parsed->bufferBytes, std::size_t{1} << 30);
        EXPECT_TRUE(parsed->realtime);
        EXPECT_EQ(parsed->cpu, 3);
    }
    const base::Result<watch::Options> device =
        parseArguments({"--device", "/dev/parport1", "--format", "jsonl", "--period", "1"});
    ASSERT_TRUE(device.ok()) << device.failure().words;
    EXPECT_EQ(device->port.kind, port::PortRequest::Kind::Device);
    EXPECT_EQ(device->port.device, "/dev/parport1");
    EXPECT_EQ(device->format, watch::Format::Jsonl);
    EXPECT_EQ(device->periodNs, 1'000'000);
    EXPECT_EQ(parseArguments({"--format=vcd"})->format, watch::Format::Vcd);
    EXPECT_TRUE(parseArguments({"--list"})->list);
    EXPECT_EQ(parseArguments({"--period", "5", "--help"})->asked, watch::Asked::Help);
    EXPECT_EQ(parseArguments({"--version"})->asked, watch::Asked::Version);
}

// quorin-watch.exe takes every option in the spellings quorin.exe takes (one reading of them for
// both), and still refuses the words it does not know, naming them as written.
TEST(Arguments, WindowsSpellingsAreTheWindowProgramsAndUnknownWordsStayRefused) {
    const base::OptionSpelling windows = base::OptionSpelling::Windows;
    for (const auto& words : std::vector<std::vector<std::string>>{
             {"/base:0xe010", "/period", "5ms", "-FORMAT=csv", "/levels"},
             {"/BASE", "0xe010", "/Period:5ms", "--format", "csv", "-Levels"},
             {"/base=0xe010", "/base", "0xe010", "/period=5", "/format:csv", "/LEVELS"}}) {
        const base::Result<watch::Options> parsed = parseArguments(words, windows);
        ASSERT_TRUE(parsed.ok()) << ::testing::PrintToString(words) << parsed.failure().words;
        EXPECT_EQ(parsed->port.kind, port::PortRequest::Kind::Base);
        EXPECT_EQ(parsed->port.base, 0xe010);
        EXPECT_EQ(parsed->periodNs, 5'000'000);
        EXPECT_EQ(parsed->format, watch::Format::Csv);
        EXPECT_TRUE(parsed->levels);
    }
    for (const char* word : {"/?", "-?", "/help", "/H"}) {
        EXPECT_EQ(parseArguments({word}, windows)->asked, watch::Asked::Help) << word;
    }
    EXPECT_EQ(parseArguments({"/VERSION"}, windows)->asked, watch::Asked::Version);
    EXPECT_TRUE(parseArguments({"/list"}, windows)->list);

    struct Case {
        std::vector<std::string> words;
        const char* says;
    };
    for (const Case& c : std::vector<Case>{
             {{"/some-word"}, "unknown option '/some-word'"},
             {{"file.txt"}, "unexpected argument 'file.txt'"},
             {{"/BASE"}, "/BASE needs a base address"},
             {{"/base:zz"}, "/base takes a base address in hex with 0x"},
             {{"/Period", "1001"}, "/Period '1001': longer than"},
             {{"-format:xml"}, "-format takes text, csv, jsonl or vcd, not 'xml'"},
         }) {
        const base::Result<watch::Options> parsed = parseArguments(c.words, windows);
        ASSERT_FALSE(parsed.ok()) << ::testing::PrintToString(c.words);
        EXPECT_NE(parsed.failure().words.find(c.says), std::string::npos) << parsed.failure().words;
    }
    // The Linux program keeps its own spelling: a Windows one is an unknown word there.
    EXPECT_FALSE(parseArguments({"/base", "0xe010"}, base::OptionSpelling::Posix).ok());
}

// --period: a whole number and a unit, a bare number in milliseconds, 0 for as fast as the port
// answers; each refusal names the value and why.
TEST(Arguments, PeriodTakesUnitsAndRefusesWhatMeansNothing) {
    struct Case {
        const char* text;
        std::int64_t ns;   // -1: refused
        const char* says;  // a part of the refusal
    };
    const Case cases[] = {
        {"2", 2'000'000, ""},
        {"2ms", 2'000'000, ""},
        {"500us", 500'000, ""},
        {"10us", 10'000, ""},
        {"1us", 1000, ""},
        {"1500ns", 1500, ""},
        {"1s", 1'000'000'000, ""},
        {"1000", 1'000'000'000, ""},
        {"0", 0, ""},
        {"0us", 0, ""},
        {"999ns", -1, "shorter than 1us"},
        {"1ns", -1, "shorter than 1us"},
        {"1001ms", -1, "longer than the longest period, 1000ms"},
        {"2s", -1, "longer than"},
        {"1000001us", -1, "longer than"},
        {"18446744073709551616", -1, "longer than"},  // 2^64 ms: past any integer
        {"99999999999999999999999s", -1, "longer than"},
        {"9223372036854775807ns", -1, "longer than"},
        {"5min", -1, "the units are s, ms, us and ns"},
        {"5 ms", -1, "the units are"},
        {"5MS", -1, "the units are"},
        {"2.5ms", -1, "a whole number"},
        {"-1", -1, "a whole number"},
        {"-5us", -1, "a whole number"},
        {"ms", -1, "a whole number"},
        {"", -1, "a whole number"},
        {"fast", -1, "a whole number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string{"--period '"} + c.text + "'");
        const base::Result<watch::Options> parsed = parseArguments({"--period", c.text});
        if (c.ns >= 0) {
            ASSERT_TRUE(parsed.ok()) << parsed.failure().words;
            EXPECT_EQ(parsed->periodNs, c.ns);
            continue;
        }
        ASSERT_FALSE(parsed.ok()) << "read as " << parsed->periodNs << " ns";
        const std::string& words = parsed.failure().words;
        EXPECT_EQ(words.rfind(std::string{"--period '"} + c.text + "': ", 0), 0U) << words;
        EXPECT_NE(words.find(c.says), std::string::npos) << words;
        EXPECT_EQ(words.find('\n'), std::string::npos) << words;
    }
}

// --trigger: a watched pin and an edge, the window around each firing (100 ms each side unless
// asked), once or every time.
TEST(Arguments, TriggerTakesAPinAnEdgeAndItsWindow) {
    EXPECT_FALSE(parseArguments({})->trigger);
    const base::Result<watch::Options> plain = parseArguments({"--trigger", "11:rise"});
    ASSERT_TRUE(plain.ok()) << plain.failure().words;
    ASSERT_TRUE(plain->trigger);
    EXPECT_EQ(plain->trigger->row, 1U) << "pin 11";
    EXPECT_EQ(plain->trigger->edge, watch::Edge::Rise);
    EXPECT_EQ(plain->trigger->beforeNs, 100'000'000);
    EXPECT_EQ(plain->trigger->afterNs, 100'000'000);
    EXPECT_FALSE(plain->trigger->once);
    const base::Result<watch::Options> asked =
        parseArguments({"--after=2ms", "--trigger=15:change", "--before", "0", "--trigger-once"});
    ASSERT_TRUE(asked.ok()) << asked.failure().words;
    EXPECT_EQ(asked->trigger->row, 4U) << "pin 15";
    EXPECT_EQ(asked->trigger->edge, watch::Edge::Change);
    EXPECT_EQ(asked->trigger->beforeNs, 0);
    EXPECT_EQ(asked->trigger->afterNs, 2'000'000);
    EXPECT_TRUE(asked->trigger->once);
    EXPECT_EQ(parseArguments({"--trigger", "10:fall"})->trigger->edge, watch::Edge::Fall);
}

TEST(Arguments, EveryBadArgumentIsRefusedInOneLineNamingIt) {
    struct Case {
        std::vector<std::string> words;
        const char* says;  // a part of the one line
    };
    const std::vector<Case> cases = {
        {{"--frobnicate"}, "unknown option '--frobnicate'"},
        {{"-x"}, "unknown option '-x'"},
        {{"extra"}, "unexpected argument 'extra'"},
        {{"--base"}, "--base needs"},
        {{"--base", "0x379"}, "not '0x379'"},
        {{"--base", "0x10000"}, "the I/O ports end at 0xffff"},
        {{"--base", "378"}, "not '378': decimal is not read"},
        {{"--base", "53264"}, "write 0xd010 for decimal 53264"},
        {{"--base=0"}, "not '0': decimal is not read"},
        {{"--base", "0x0"}, "below 0x100"},
        {{"--base", "lpt1"}, "not 'lpt1'"},
        {{"--period", "1001"}, "--period '1001': longer than"},
        {{"--period"}, "--period needs"},
        {{"--count", "0"}, "positive whole number of changes, not '0'"},
        {{"--count", "many"}, "not 'many'"},
        {{"--duration", "0"}, "not '0'"},
        {{"--duration", "1e3"}, "not '1e3'"},
        {{"--duration", "forever"}, "not 'forever'"},
        {{"--duration", "99999999"}, "up to a year"},
        {{"--format", "xml"}, "text, csv, jsonl or vcd, not 'xml'"},
        {{"--device", "/dev/ttyS0"}, "/dev/parportN, not '/dev/ttyS0'"},
        {{"--device", "/dev/parport"}, "not '/dev/parport'"},
        {{"--device", "/dev/parportx1"}, "not '/dev/parportx1'"},
        {{"--device"}, "--device needs"},
        {{"--base", "0xd010", "--device", "/dev/parport0"}, "give one"},
        {{"--list", "--period", "5"}, "--list takes no other option"},
        {{"--gap", "4"}, "--gap '4': give a whole number and a unit"},
        {{"--gap", "0us"}, "--gap '0us': not a time"},
        {{"--gap", "2.5us"}, "--gap '2.5us': give a whole number"},
        {{"--gap", "5min"}, "the units are s, ms, us and ns"},
        {{"--gap", "1001s"}, "more than the most it may be"},
        {{"--gap", "3ms"}, "at least twice the period"},
        {{"--gap", "3us", "--period", "2us"}, "at least twice the period"},
        {{"--gap"}, "--gap needs"},
        {{"--buffer", "64"}, "--buffer '64': give a whole number and a unit"},
        {{"--buffer", "64MB"}, "the units are KiB, MiB and GiB"},
        {{"--buffer", "127KiB"}, "the buffer takes 128KiB to"},
        {{"--buffer", "5GiB"}, "more than the most"},
        {{"--buffer", "99999999999999999999K"}, "more than the most"},
        {{"--cpu", "x"}, "--cpu takes a CPU's number, 0 to 1023, not 'x'"},
        {{"--cpu", "1024"}, "not '1024'"},
        {{"--trigger", "14:fall"}, "--trigger '14:fall': give a pin and an edge"},
        {{"--trigger", "15"}, "give a pin and an edge, such as 15:fall"},
        {{"--trigger", "15:down"}, "the edges are rise, fall and change"},
        {{"--trigger"}, "--trigger needs"},
        {{"--trigger", "15:fall", "--before", "-1ms"}, "--before '-1ms': give a whole number"},
        {{"--trigger", "15:fall", "--after", "3601s"}, "--after '3601s': more than the most"},
        {{"--before", "10ms"}, "need a --trigger"},
        {{"--trigger-once"}, "need a --trigger"},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& word : c.words) shown += word + " ";
        const base::Result<watch::Options> parsed = parseArguments(c.words);
        ASSERT_FALSE(parsed.ok()) << shown;
        EXPECT_NE(parsed.failure().words.find(c.says), std::string::npos)
            << shown << "-> " << parsed.failure().words;
        EXPECT_EQ(parsed.failure().words.find('\n'), std::string::npos) << shown;
    }
}

}  // namespace
