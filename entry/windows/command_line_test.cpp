// SPDX-License-Identifier: MIT
// quorin.exe's command line: the spellings Windows programs accept, the base's checks, and what
// is refused.
#include "command_line.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace entry {
namespace {

using ::testing::HasSubstr;
using Kind = port::PortRequest::Kind;

TEST(WindowsCommandLine, NoArgumentReadsLpt1) {
    const base::Result<WindowsCommand> command = parseWindowsCommandLine({});
    ASSERT_TRUE(command);
    EXPECT_EQ(command->kind, WindowsCommand::Kind::Run);
    EXPECT_EQ(command->request.kind, Kind::Lpt1);
}

TEST(WindowsCommandLine, EverySpellingOfBaseNamesThatBase) {
    const std::vector<std::vector<std::string>> spellings = {
        {"/base", "0xe010"}, {"-base", "0xE010"}, {"--base", "0XE010"}, {"/BASE", "0xe010"},
        {"/base:0xe010"},    {"-base=0xe010"},    {"--base=0xE010"},
    };
    for (const std::vector<std::string>& words : spellings) {
        SCOPED_TRACE(words.front());
        const base::Result<WindowsCommand> command = parseWindowsCommandLine(words);
        ASSERT_TRUE(command) << command.failure().words;
        EXPECT_EQ(command->kind, WindowsCommand::Kind::Run);
        EXPECT_EQ(command->request.kind, Kind::Base);
        EXPECT_EQ(command->request.base, 0xE010);
    }
}

TEST(WindowsCommandLine, HelpInAnySpellingAsksForTheUsage) {
    for (const char* word : {"/?", "-?", "/help", "-HELP", "--help", "-h"}) {
        SCOPED_TRACE(word);
        const base::Result<WindowsCommand> command = parseWindowsCommandLine({word});
        ASSERT_TRUE(command);
        EXPECT_EQ(command->kind, WindowsCommand::Kind::Help);
    }
    EXPECT_THAT(windowsUsage("quorin"), HasSubstr("quorin.exe [/base 0xNNNN]"));
}

// The same checks as quorin-watch's --base: hex after 0x only, even, from 0x100.
TEST(WindowsCommandLine, MalformedOrRefusedWordsSayWhatIsWrong) {
    struct Case {
        std::vector<std::string> words;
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
        {{"/base"}, "/base needs a base address"},
        {{"/base", "0x378", "/base", "0xe010"}, "/base is given twice"},
        {{"/device", "LPT2"}, "unknown option '/device'"},
        {{"0x378"}, "'0x378' is not an option"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words.front() + (c.words.size() > 1 ? " " + c.words[1] : ""));
        const base::Result<WindowsCommand> command = parseWindowsCommandLine(c.words);
        ASSERT_FALSE(command);
        EXPECT_THAT(command.failure().words, HasSubstr(c.says));
    }
}

}  // namespace
}  // namespace entry
