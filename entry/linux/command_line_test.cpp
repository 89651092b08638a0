// SPDX-License-Identifier: MIT
// quorin's arguments: the port each accepted one asks for, the words it ignores, and one line for
// each refused option.
#include "command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "usage.h"

namespace {

using entry::Command;
using entry::parseCommandLine;
using Kind = port::PortRequest::Kind;
using Words = std::vector<std::string>;

const port::PortRequest lpt1{};
port::PortRequest atBase(std::uint16_t base) { return {Kind::Base, base, ""}; }
port::PortRequest atDevice(const char* node) { return {Kind::Device, 0x378, node}; }

TEST(CommandLine, EachArgumentAsksForItsPortAndEveryOtherWordIsIgnored) {
    using Asked = Command::Asked;
    struct Case {
        Words words;
        Asked asked;
        port::PortRequest port;
        Words ignored;
    };
    const std::vector<Case> cases = {
        {{}, Asked::Run, lpt1, {}},
        {{"--base", "0xE010"}, Asked::Run, atBase(0xe010), {}},
        {{"--base=0xd010"}, Asked::Run, atBase(0xd010), {}},
        {{"--base", "0x0378"}, Asked::Run, atBase(0x378), {}},
        {{"--device", "/dev/parport1"}, Asked::Run, atDevice("/dev/parport1"), {}},
        {{"--device=/dev/parport12"}, Asked::Run, atDevice("/dev/parport12"), {}},
        // The last of one option counts, as for quorin-watch.
        {{"--base", "0xd010", "--base", "0xe010"}, Asked::Run, atBase(0xe010), {}},
        // --help and --version win over anything after them.
        {{"--help"}, Asked::Help, lpt1, {}},
        {{"-h"}, Asked::Help, lpt1, {}},
        {{"--base", "0xd010", "--version"}, Asked::Version, lpt1, {}},
        {{"--bogus", "--help", "--base", "zz"}, Asked::Help, lpt1, {}},
        // Any other word changes nothing: LPT1, as if it were not there.
        {{"--bogus"}, Asked::Run, lpt1, {"--bogus"}},
        {{"file.txt"}, Asked::Run, lpt1, {"file.txt"}},
        {{"--list", "--period", "5"}, Asked::Run, lpt1, {"--list", "--period", "5"}},
        // Qt's own options are ignored too: Qt is given none.
        {{"-platform", "offscreen", "-display", ":1"},
         Asked::Run,
         lpt1,
         {"-platform", "offscreen", "-display", ":1"}},
        // The Windows spellings are words like any other here.
        {{"/base", "0xe010", "--BASE=0xe010"},
         Asked::Run,
         lpt1,
         {"/base", "0xe010", "--BASE=0xe010"}},
        // Between known options an unknown word is ignored and the known ones still count.
        {{"--bogus", "--base", "0xe010", "-style=fusion"},
         Asked::Run,
         atBase(0xe010),
         {"--bogus", "-style=fusion"}},
        {{"extra", "--device", "/dev/parport2", "more"},
         Asked::Run,
         atDevice("/dev/parport2"),
         {"extra", "more"}},
    };
    for (const Case& c : cases) {
        const std::string shown = ::testing::PrintToString(c.words);
        const base::Result<Command> parsed = parseCommandLine(c.words);
        ASSERT_TRUE(parsed.ok()) << shown << ": " << parsed.failure().words;
        EXPECT_EQ(parsed->asked, c.asked) << shown;
        EXPECT_EQ(parsed->port.kind, c.port.kind) << shown;
        EXPECT_EQ(parsed->port.base, c.port.base) << shown;
        EXPECT_EQ(parsed->port.device, c.port.device) << shown;
        EXPECT_EQ(parsed->ignored, c.ignored) << shown;
    }
}

// A known option with a value it cannot take is refused, never ignored: the window is not opened
// on another port than the one asked for.
TEST(CommandLine, EveryRefusedOptionIsOneLineNamingIt) {
    struct Case {
        Words words;
        const char* says;  // a part of the one line
    };
    const std::vector<Case> cases = {
        {{"--base"}, "--base needs a base address"},
        {{"--base", "0x379"}, "--base takes a base address in hex with 0x, even, from 0x100"},
        {{"--base=0x10000"}, "not '0x10000'"},
        {{"--base", "zz"}, "not 'zz'"},
        // Decimal is never read, however it looks: 378 is not 0x378, nor 0x17a.
        {{"--base", "378"}, "not '378': decimal is not read"},
        {{"--base=0378"}, "not '0378': decimal is not read"},
        {{"--base", "0"}, "not '0': decimal is not read"},
        {{"--base", "0x0"}, "below 0x100"},
        {{"--device"}, "--device needs a ppdev node"},
        {{"--device", "/dev/lp0"},
         "--device takes a parallel port device, /dev/parportN, not '/dev/lp0'"},
        {{"--base", "0xd010", "--device", "/dev/parport0"}, "name two ports: give one"},
        // The word after a known option is its value, whatever it looks like.
        {{"--base", "--bogus"}, "not '--bogus'"},
        // An unknown word before a refused option does not save it.
        {{"--bogus", "--base"}, "--base needs a base address"},
        {{"--base=0xd010", "-x", "--device", "/dev/parport0"}, "name two ports: give one"},
    };
    for (const Case& c : cases) {
        const std::string shown = ::testing::PrintToString(c.words);
        const base::Result<Command> parsed = parseCommandLine(c.words);
        ASSERT_FALSE(parsed.ok()) << shown;
        const std::string& line = parsed.failure().words;
        EXPECT_NE(line.find(c.says), std::string::npos) << shown << ": " << line;
        EXPECT_EQ(line.find('\n'), std::string::npos) << shown << ": " << line;
    }
}

TEST(CommandLine, TheIgnoredWordsAreNamedInOneLineWithWhereTheOptionsAreListed) {
    EXPECT_EQ(entry::ignoredWordsLine("quorin", "quorin --help", {"--bogus"}),
              "quorin: ignored '--bogus', not an option of quorin (quorin --help lists them)");
    EXPECT_EQ(entry::ignoredWordsLine("quorin", "quorin --help", {"-platform", "xcb", "x y"}),
              "quorin: ignored '-platform', 'xcb' and 'x y', not options of quorin (quorin --help "
              "lists them)");
}

TEST(CommandLine, UsageNamesEveryOption) {
    const std::string usage = entry::usageText();
    for (const char* option : {"--base 0xNNNN", "--device /dev/parportN", "--help", "--version"}) {
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    }
}

}  // namespace
