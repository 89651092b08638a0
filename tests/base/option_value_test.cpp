// SPDX-License-Identifier: MIT
// Options in each spelling: which words are the option, their values, help, and what is left for
// the program to call unknown.
#include "base/option_value.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using base::OptionSpelling;

TEST(OptionValue, EachSpellingTakesItsWaysOfWritingAnOptionAndItsValue) {
    struct Case {
        OptionSpelling spelling;
        std::vector<std::string> words;
        bool matched;
        const char* spelt;
        std::optional<std::string> value;
        std::size_t next;  // the index of the word after the option and its value
    };
    const OptionSpelling posix = OptionSpelling::Posix, windows = OptionSpelling::Windows;
    const Case cases[] = {
        {posix, {"--base", "0xe010"}, true, "--base", "0xe010", 2},
        {posix, {"--base=0xE010"}, true, "--base", "0xE010", 1},
        {posix, {"--base="}, true, "--base", "", 1},
        {posix, {"--base"}, true, "--base", std::nullopt, 1},
        {posix, {"--base", "--device"}, true, "--base", "--device", 2},  // a value is a value
        {posix, {"--BASE", "0xe010"}, false, "", std::nullopt, 0},
        {posix, {"/base", "0xe010"}, false, "", std::nullopt, 0},
        {posix, {"-base", "0xe010"}, false, "", std::nullopt, 0},
        {posix, {"--base:0xe010"}, false, "", std::nullopt, 0},
        {posix, {"--basement"}, false, "", std::nullopt, 0},
        {windows, {"/base", "0xe010"}, true, "/base", "0xe010", 2},
        {windows, {"/BASE", "0xe010"}, true, "/BASE", "0xe010", 2},
        {windows, {"-Base", "0xe010"}, true, "-Base", "0xe010", 2},
        {windows, {"--base", "0xe010"}, true, "--base", "0xe010", 2},
        {windows, {"/base:0xe010"}, true, "/base", "0xe010", 1},
        {windows, {"/base=0xE010"}, true, "/base", "0xE010", 1},
        {windows, {"--BASE=0xe010"}, true, "--BASE", "0xe010", 1},
        {windows, {"/base:"}, true, "/base", "", 1},
        {windows, {"/base"}, true, "/base", std::nullopt, 1},
        {windows, {"/basement"}, false, "", std::nullopt, 0},
        {windows, {"base", "0xe010"}, false, "", std::nullopt, 0},
    };
    for (const Case& c : cases) {
        const std::string shown =
            ::testing::PrintToString(c.words) + (c.spelling == windows ? " (Windows)" : " (Posix)");
        std::size_t i = 0;
        const base::OptionValue option = base::takeOptionValue(c.words, i, "--base", c.spelling);
        EXPECT_EQ(option.matched, c.matched) << shown;
        EXPECT_EQ(option.spelt, c.spelt) << shown;
        EXPECT_EQ(option.value, c.value) << shown;
        EXPECT_EQ(option.matched ? i + 1 : 0, c.next) << shown;
    }
}

TEST(OptionValue, FlagsHelpAndWordsThatLookLikeOptions) {
    const OptionSpelling posix = OptionSpelling::Posix, windows = OptionSpelling::Windows;
    for (const char* word : {"--help", "-h"}) {
        EXPECT_TRUE(base::asksForHelp(word, posix)) << word;
        EXPECT_TRUE(base::asksForHelp(word, windows)) << word;
    }
    for (const char* word : {"/?", "-?", "/help", "/HELP", "-Help", "/h", "/H"}) {
        EXPECT_TRUE(base::asksForHelp(word, windows)) << word;
        EXPECT_FALSE(base::asksForHelp(word, posix)) << word;
    }
    for (const char* word : {"--help=yes", "/help:x", "help", "/?x", "--helpful"}) {
        EXPECT_FALSE(base::asksForHelp(word, windows)) << word;
    }

    EXPECT_TRUE(base::isOption("--version", "--version", posix));
    EXPECT_FALSE(base::isOption("--VERSION", "--version", posix));
    EXPECT_FALSE(base::isOption("--version=2", "--version", posix));
    for (const char* word : {"/version", "-VERSION", "--Version"}) {
        EXPECT_TRUE(base::isOption(word, "--version", windows)) << word;
    }
    EXPECT_FALSE(base::isOption("/version:2", "--version", windows));

    EXPECT_TRUE(base::looksLikeOption("-x", posix));
    EXPECT_FALSE(base::looksLikeOption("/x", posix));
    EXPECT_TRUE(base::looksLikeOption("/x", windows));
    EXPECT_FALSE(base::looksLikeOption("file.txt", windows));
    EXPECT_FALSE(base::looksLikeOption("", windows));
}

}  // namespace
