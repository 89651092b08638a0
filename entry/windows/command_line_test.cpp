// SPDX-License-Identifier: MIT
// quorin.exe's command line: the spellings Windows programs accept, the base's checks, what is
// refused and what is ignored.
#include "command_line.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "usage.h"

namespace entry {
namespace {

using ::testing::HasSubstr;
using Kind = port::PortRequest::Kind;
using Words = std::vector<std::string>;

TEST(WindowsCommandLine, NoArgumentReadsLpt1) {
    const base::Result<Command> command = parseCommandLine({});
    ASSERT_TRUE(command);
    EXPECT_EQ(command->asked, Command::Asked::Run);
    EXPECT_EQ(command->port.kind, Kind::Lpt1);
    EXPECT_TRUE(command->ignored.empty());
}

TEST(WindowsCommandLine, EverySpellingOfBaseNamesThatBase) {
    const std::vector<Words> spellings = {
        {"/base", "0xe010"}, {"-base", "0xE010"}, {"--base", "0XE010"},
        {"/BASE", "0xe010"}, {"/base:0xe010"},    {"-base=0xe010"},
        {"--base=0xE010"},   {"/Base:0xE010"},    {"/base", "0x378", "/base", "0xe010"},
    };
    for (const Words& words : spellings) {
        SCOPED_TRACE(::testing::PrintToString(words));
        const base::Result<Command> command = parseCommandLine(words);
        ASSERT_TRUE(command) << command.failure().words;
        EXPECT_EQ(command->asked, Command::Asked::Run);
        EXPECT_EQ(command->port.kind, Kind::Base);
        EXPECT_EQ(command->port.base, 0xE010);
        EXPECT_TRUE(command->ignored.empty());
    }
}

TEST(WindowsCommandLine, HelpAndVersionInAnySpelling) {
    for (const char* word : {"/?", "-?", "/help", "-HELP", "--help", "-h", "/H"}) {
        SCOPED_TRACE(word);
        const base::Result<Command> command = parseCommandLine({word});
        ASSERT_TRUE(command);
        EXPECT_EQ(command->asked, Command::Asked::Help);
    }
    for (const char* word : {"/version", "-VERSION", "--version"}) {
        SCOPED_TRACE(word);
        const base::Result<Command> command = parseCommandLine({word});
        ASSERT_TRUE(command);
        EXPECT_EQ(command->asked, Command::Asked::Version);
    }
    EXPECT_THAT(windowsUsage("quorin"), HasSubstr("quorin.exe [/base 0xNNNN]"));
}

// A word quorin.exe does not know changes nothing, wherever it stands.
TEST(WindowsCommandLine, EveryOtherWordIsIgnored) {
    struct Case {
        Words words;
        Kind kind;
        Words ignored;
    };
    const std::vector<Case> cases = {
        {{"/some-word"}, Kind::Lpt1, {"/some-word"}},
        {{"file.txt", "C:\\port.txt"}, Kind::Lpt1, {"file.txt", "C:\\port.txt"}},
        {{"0x378"}, Kind::Lpt1, {"0x378"}},
        {{"/basement", "0xe010"}, Kind::Lpt1, {"/basement", "0xe010"}},
        {{"/x", "/base:0xe010", "-y"}, Kind::Base, {"/x", "-y"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.words));
        const base::Result<Command> command = parseCommandLine(c.words);
        ASSERT_TRUE(command) << command.failure().words;
        EXPECT_EQ(command->asked, Command::Asked::Run);
        EXPECT_EQ(command->port.kind, c.kind);
        EXPECT_EQ(command->ignored, c.ignored);
    }
    EXPECT_EQ(ignoredWordsLine("quorin", "quorin.exe /?", {"/some-word"}),
              "quorin: ignored '/some-word', not an option of quorin (quorin.exe /? lists them)");
}

// The same checks as quorin-watch's --base: hex after 0x only, even, from 0x100. A known option
// that cannot take its value is refused, in the spelling it was written in.
TEST(WindowsCommandLine, MalformedOptionsAreRefusedSayingWhatIsWrong) {
    struct Case {
        Words words;
        const char* says;
    };
    const std::vector<Case> cases = {
        {{"/base", "0xe011"},
         "/base takes a base address in hex with 0x, even, from 0x100 to 0xfffe (such as "
         "0xd010), not '0xe011'"},
        {{"/base", "0x10000"}, "not '0x10000'"},
        {{"/base", "e010"}, "not 'e010': write it 0xe010"},
        {{"/base", "57360"}, "not '57360': decimal is not read"},
        {{"/base:378"}, "not '378': decimal is not read"},
        {{"/base", "0x0"}, "below 0x100"},
        {{"/base", "-2"}, "not '-2'"},
        {{"/base:"}, "not ''"},
        {{"/BASE"}, "/BASE needs a base address"},
        {{"/x", "-Base"}, "-Base needs a base address"},
        {{"/base", "0x378", "/device", "LPT2"}, "name two ports: give one"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.words));
        const base::Result<Command> command = parseCommandLine(c.words);
        ASSERT_FALSE(command);
        EXPECT_THAT(command.failure().words, HasSubstr(c.says));
    }
}

}  // namespace
}  // namespace entry
