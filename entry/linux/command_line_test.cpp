// SPDX-License-Identifier: MIT
// quorin's arguments: the port each accepted one asks for, and one line for each refused one.
#include "command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using entry::Command;
using entry::parseCommandLine;
using Kind = port::PortRequest::Kind;

TEST(CommandLine, EachGoodArgumentAsksForItsPort) {
    struct Case {
        std::vector<std::string> words;
        Command::Asked asked;
        Kind kind;
        int base;            // for Kind::Base
        const char* device;  // for Kind::Device
    };
    const std::vector<Case> cases = {
        {{}, Command::Asked::Run, Kind::Lpt1, 0x378, ""},
        {{"--base", "0xE010"}, Command::Asked::Run, Kind::Base, 0xe010, ""},
        {{"--base=0xd010"}, Command::Asked::Run, Kind::Base, 0xd010, ""},
        {{"--base", "0x0378"}, Command::Asked::Run, Kind::Base, 0x378, ""},
        {{"--device", "/dev/parport1"}, Command::Asked::Run, Kind::Device, 0x378, "/dev/parport1"},
        {{"--device=/dev/parport12"}, Command::Asked::Run, Kind::Device, 0x378, "/dev/parport12"},
        // The last of one option counts, as for quorin-watch.
        {{"--base", "0xd010", "--base", "0xe010"}, Command::Asked::Run, Kind::Base, 0xe010, ""},
        // --help and --version win over anything, even words that would be refused.
        {{"--help"}, Command::Asked::Help, Kind::Lpt1, 0x378, ""},
        {{"-h"}, Command::Asked::Help, Kind::Lpt1, 0x378, ""},
        {{"--base", "0xd010", "--version"}, Command::Asked::Version, Kind::Lpt1, 0x378, ""},
    };
    for (const Case& c : cases) {
        const std::string shown = ::testing::PrintToString(c.words);
        const base::Result<Command> parsed = parseCommandLine(c.words);
        ASSERT_TRUE(parsed.ok()) << shown << ": " << parsed.failure().words;
        EXPECT_EQ(parsed->asked, c.asked) << shown;
        EXPECT_EQ(parsed->port.kind, c.kind) << shown;
        EXPECT_EQ(parsed->port.base, c.base) << shown;
        EXPECT_EQ(parsed->port.device, c.device) << shown;
    }
}

TEST(CommandLine, EveryBadArgumentIsRefusedInOneLineNamingIt) {
    struct Case {
        std::vector<std::string> words;
        const char* says;  // a part of the one line
    };
    const std::vector<Case> cases = {
        {{"--base"}, "--base needs a base address"},
        {{"--base", "0x379"}, "--base takes a base address in hex with 0x, even, from 0x100"},
        {{"--base=0x10000"}, "not '0x10000'"},
        {{"--base", "twelve"}, "not 'twelve'"},
        // Decimal is never read, however it looks: 378 is not 0x378, nor 0x17a.
        {{"--base", "378"}, "not '378': decimal is not read"},
        {{"--base=0378"}, "not '0378': decimal is not read"},
        {{"--base", "0"}, "not '0': decimal is not read"},
        {{"--base", "0x0"}, "below 0x100"},
        {{"--device"}, "--device needs a ppdev node"},
        {{"--device", "/dev/lp0"},
         "--device takes a parallel port device, /dev/parportN, not "
         "'/dev/lp0'"},
        {{"--base", "0xd010", "--device", "/dev/parport0"}, "name two ports: give one"},
        {{"--list"}, "unknown option '--list'"},
        {{"--period", "5"}, "unknown option '--period'"},
        {{"/dev/parport1"}, "unexpected argument '/dev/parport1' (quorin takes options only)"},
        // Qt's own options are not passed to it: they are refused as any other word.
        {{"-platform", "offscreen"}, "unknown option '-platform'"},
        {{"-display", ":1"}, "unknown option '-display'"},
        {{"--base=0xd010", "-style=fusion"}, "unknown option '-style=fusion'"},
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

TEST(CommandLine, UsageNamesEveryOption) {
    const std::string usage = entry::usageText();
    for (const char* option : {"--base 0xNNNN", "--device /dev/parportN", "--help", "--version"}) {
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    }
}

}  // namespace
