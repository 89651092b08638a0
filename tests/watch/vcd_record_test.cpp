// SPDX-License-Identifier: MIT
// quorin-watch's VCD record, written through the Recorder: the header's shape, the state at start
// in $dumpvars, the changes with their stamps, --levels, gaps and counted pulses as wires of their
// own (no comment among the values, where sigrok-cli would stop reading), and the end.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "record_text.h"
#include "simport/replay_record.h"
#include "watch/record.h"
#include "watch/vcd_record.h"

namespace {

using watch::Format;
using watch::Recorder;

constexpr std::int64_t kMs = 1'000'000;
constexpr std::int64_t kStart = 1'772'373'792LL * 1'000'000'000;  // 2026-03-01T14:03:12 UTC

const watch::PortHeader kPort{"quorin-watch 1.0", "LPT1", 0x379, "/dev/port", 2'000'000, {}};
const watch::PortHeader kCountingPort{"quorin-watch 1.0", "LPT1",    0x379,
                                      "/dev/parport0",    2'000'000, {7, {}}};

// What comes after `$enddefinitions $end`.
std::string body(const std::string& dump) {
    const std::string mark = "$enddefinitions $end\n";
    const std::size_t at = dump.find(mark);
    return at == std::string::npos ? std::string{"(no $enddefinitions)"}
                                   : dump.substr(at + mark.size());
}

// The time stamps in order, as written.
std::vector<long long> stamps(const std::string& dump) {
    std::vector<long long> found;
    std::size_t at = 0;
    while ((at = dump.find("\n#", at)) != std::string::npos) {
        found.push_back(std::stoll(dump.substr(at + 2)));
        ++at;
    }
    return found;
}

// The sequence: 0x58 at start (pins 10, 13, 15 set); bits 0-2 only (not watched); pin 10 falls;
// bit 7 and pin 12 rise together; pin 10 rises 1.5 ms later, at a time that rounds up to 11.501.
std::string recordSteps(Recorder& recorder) {
    std::string out = recorder.header(kPort);
    const std::vector<std::pair<std::int64_t, std::uint8_t>> steps = {
        {0, 0x58}, {2 * kMs, 0x5F}, {3 * kMs, 0x1F}, {10 * kMs, 0xBF}, {11'500'600, 0xFF}};
    for (const auto& [atNs, value] : steps) out += recorder.sample(atNs, value);
    return out;
}

TEST(VcdRecord, HeaderDeclaresFiveWiresOfThePortAndTheMarks) {
    Recorder recorder(Format::Vcd, false, kStart);
    const std::string header = recorder.header(kPort);
    // In the order a reader needs: no value before the definitions end.
    const std::vector<std::string> inOrder = {
        "$date 2026-03-01T",
        "$version quorin-watch 1.0 $end\n",
        "$timescale 1 us $end\n",
        "$comment LPT1 status register 0x379 (base 0x378) via /dev/port, sampled every 2 ms",
        "$scope module LPT1 $end\n",
        "$var wire 1 ! pin10_nAck $end\n",
        "$var wire 1 \" pin11_nBusy $end\n",
        "$var wire 1 # pin12_PError $end\n",
        "$var wire 1 $ pin13_Select $end\n",
        "$var wire 1 % pin15_nFault $end\n",
        "$var wire 1 & gap $end\n",
        "$var wire 1 ( overflow $end\n",
        "$upscope $end\n$enddefinitions $end\n",
    };
    std::size_t at = 0;
    for (const std::string& part : inOrder) {
        const std::size_t found = header.find(part, at);
        ASSERT_NE(found, std::string::npos) << "no '" << part << "' after byte " << at << " of\n"
                                            << header;
        at = found + part.size();
    }
    EXPECT_EQ(at, header.size()) << "nothing after $enddefinitions";
    EXPECT_EQ(recorder.headerOnStandardError(kPort), "") << "VCD has no header on standard error";
    EXPECT_EQ(header.find("pin10_counted"), std::string::npos) << "Pin 10 is not counted";

    // Pin 10 counted by interrupt: its mark too, described in the header.
    const std::string counting = Recorder(Format::Vcd, false, kStart).header(kCountingPort);
    EXPECT_NE(counting.find("$var wire 1 & gap $end\n$var wire 1 ' pin10_counted $end\n"
                            "$var wire 1 ( overflow $end\n$upscope"),
              std::string::npos)
        << counting;
    EXPECT_NE(counting.find("pin10_counted is 1 while pin10_nAck shows pulses counted by "
                            "interrupt, not sampled"),
              std::string::npos)
        << counting;

    // With --levels pin 11's wire is the Busy line itself.
    EXPECT_NE(Recorder(Format::Vcd, true, kStart).header(kPort).find(" pin11_Busy $end"),
              std::string::npos);
}

TEST(VcdRecord, ChangesCarryTheirStampsAndOnlyTheWiresThatChanged) {
    struct Case {
        bool levels;
        const char* body;
    };
    // Busy's wire is bit 7 as it reads, or with --levels the line's level: the inverse.
    const Case cases[] = {
        {false,
         "#0\n$dumpvars\n1!\n0\"\n0#\n1$\n1%\n0&\n0(\n$end\n#3000\n0!\n#10000\n1\"\n1#\n#11501\n1!"
         "\n"},
        {true,
         "#0\n$dumpvars\n1!\n1\"\n0#\n1$\n1%\n0&\n0(\n$end\n#3000\n0!\n#10000\n0\"\n1#\n#11501\n1!"
         "\n"},
    };
    for (const Case& c : cases) {
        Recorder recorder(Format::Vcd, c.levels, kStart);
        EXPECT_EQ(body(recordSteps(recorder)), c.body) << "levels " << c.levels;
    }
}

TEST(VcdRecord, TheTickFollowsThePeriod) {
    EXPECT_EQ(watch::vcdTickNs(2 * kMs), 1000);
    EXPECT_EQ(watch::vcdTickNs(kMs), 1000);
    EXPECT_EQ(watch::vcdTickNs(kMs - 1), 1);
    EXPECT_EQ(watch::vcdTickNs(0), 1);
    // Below a millisecond: nanoseconds, exact.
    Recorder recorder(Format::Vcd, false, kStart, 10'000);
    std::string out = recorder.header(kPort);
    EXPECT_NE(out.find("$timescale 1 ns $end\n"), std::string::npos);
    out += recorder.sample(700, 0x00);
    out += recorder.sample(10'350, 0x40);
    out += recorder.sample(10'351, 0x00);
    EXPECT_EQ(body(out),
              "#0\n$dumpvars\n0!\n0\"\n0#\n0$\n0%\n0&\n0(\n$end\n#10350\n1!\n#10351\n0!\n");
}

TEST(VcdRecord, GapsAndCountedPulsesAreWiresAndTimeNeverGoesBack) {
    Recorder recorder(Format::Vcd, false, kStart);
    std::string out = recorder.header(kCountingPort);
    out += recorder.sample(0, 0x40);  // pin 10 high
    out += recorder.sample(2 * kMs, 0x40);
    out += recorder.gap(2 * kMs, 52 * kMs);
    out += recorder.sample(52 * kMs, 0x00);
    // Two pulses counted with the sample at 54 ms: pin 10 (now low) up and down twice, a tick each.
    out += recorder.sample(54 * kMs, 0x00);
    out += recorder.pulses(54 * kMs, 2);
    EXPECT_EQ(recorder.pulses(56 * kMs, 0), "") << "no pulse, nothing written";
    // A sample that rounds into the pulses' ticks is stamped after them, never before.
    out += recorder.sample(54 * kMs + 2'600, 0x08);
    // A gap that starts inside the pulses' ticks and would end there: a tick long at least.
    out += recorder.gap(54 * kMs + 2'600, 54 * kMs + 2'700);
    out += recorder.sample(54 * kMs + 2'700, 0x00);
    out += recorder.sample(60 * kMs, 0x08);
    out += recorder.summary({});
    const std::string got = body(out);

    EXPECT_EQ(got.rfind("#0\n$dumpvars\n1!\n0\"\n0#\n0$\n0%\n0&\n0'\n0(\n$end\n"
                        // The gap: up at the sample before it, down with the one after.
                        "#2000\n1&\n#52000\n0&\n0!\n"
                        "#54001\n1!\n1'\n#54002\n0!\n#54003\n1!\n#54004\n0!\n0'\n"
                        // The sample at 54.0026 ms, tick 54003, joins the last pulse's tick.
                        "1%\n"
                        "1&\n#54005\n0&\n0%\n#60000\n1%\n#60001\n$comment summary: ",
                        0),
              0U)
        << got;
    EXPECT_EQ(got.find("$comment"), got.find("#60001\n$comment") + 7)
        << "the summary's are the only ones";

    const std::vector<long long> times = stamps("\n" + got);
    ASSERT_FALSE(times.empty());
    for (std::size_t i = 1; i < times.size(); ++i)
        EXPECT_LE(times[i - 1], times[i]) << "stamp " << i << " of\n" << got;
    // The end: a last stamp, a tick after the last change at least, then the summary as comments,
    // each on one line.
    EXPECT_EQ(times.back(), 60001);
    const std::size_t end = got.rfind("#60001\n$comment summary: ");
    ASSERT_NE(end, std::string::npos) << got;
    EXPECT_NE(got.find("\n$comment pin 15 (nFault): 3 changes", end), std::string::npos) << got;
    for (const std::string& line : watch::testing::lines(got.substr(end + 7))) {
        EXPECT_EQ(line.rfind("$comment ", 0), 0U) << line;
        EXPECT_EQ(line.substr(line.size() - 5), " $end") << line;
    }
}

// The buffer full from 10 ms to 20 ms, pin 10 and 13 having fallen inside: the overflow mark over
// it, then the pins as they were at its end; replay takes them there, and nothing inside.
TEST(VcdRecord, AnOverflowIsAMarkAndThePinsTakeTheirValuesAtItsEnd) {
    Recorder recorder(Format::Vcd, false, kStart);
    std::string out = recorder.header(kPort);
    out += recorder.sample(0, 0x58);
    out += recorder.overflow(10 * kMs, 20 * kMs, 7, 0x08);
    out += recorder.sample(25 * kMs, 0x48);
    EXPECT_EQ(body(out),
              "#0\n$dumpvars\n1!\n0\"\n0#\n1$\n1%\n0&\n0(\n$end\n"
              "#10000\n1(\n#20000\n0(\n0!\n0$\n#25000\n1!\n");
    const simport::ReplayRecord replay = simport::parseReplayRecord(out, "r.vcd");
    ASSERT_EQ(replay.error, "");
    ASSERT_EQ(replay.steps.size(), 3U);
    EXPECT_EQ(replay.steps[1].atNs, 20 * kMs);
    EXPECT_EQ(replay.steps[1].value, 0x08);
    EXPECT_EQ(replay.steps[2].value, 0x48);
}

TEST(VcdRecord, TheEndStampsTheRunsLength) {
    Recorder recorder(Format::Vcd, false, kStart);
    (void)recorder.sample(0, 0x00);
    watch::RunFigures run;
    run.elapsedNs = 1'234'567'890;
    EXPECT_EQ(recorder.summary(run).rfind("#1234568\n$comment summary: 1.234568 s,", 0), 0U);
}

TEST(VcdRecord, NamesBecomeIdentifiersAndNoNameEndsAComment) {
    const std::pair<const char*, const char*> names[] = {
        {"LPT1", "LPT1"},
        {"/dev/parport1", "dev_parport1"},
        {"base 0xd010", "base_0xd010"},
        {"7seg", "port_7seg"},
        {"", "port"},
        {"\xc3\xa9t\xc3\xa9", "t"},
    };
    for (const auto& [name, id] : names) EXPECT_EQ(watch::vcdIdentifier(name), id) << name;

    const watch::PortHeader odd{"quorin-watch $end 1", "LPT1", 0x379, "/dev/$end", 2'000'000, {}};
    const std::string header = Recorder(Format::Vcd, false, kStart).header(odd);
    EXPECT_EQ(header.find("$end 1"), std::string::npos) << header;
    EXPECT_NE(header.find("$version quorin-watch \\x24end 1 $end\n"), std::string::npos) << header;
    EXPECT_NE(header.find("via /dev/\\x24end"), std::string::npos) << header;
}

}  // namespace
