// SPDX-License-Identifier: MIT
// UTF-16 to UTF-8 conversion of resource text.
#include <gtest/gtest.h>

#include "resources/text.h"

namespace {

TEST(TextTest, ConvertsEveryEncodingLengthAndReplacesLoneSurrogates) {
    const struct {
        std::u16string in;
        std::string out;
    } cases[] = {
        {u"", ""},
        {u"&About quorin...", "&About quorin..."},
        {u"\u00E9", "\xC3\xA9"},                         // two bytes
        {u"\u20AC", "\xE2\x82\xAC"},                     // three bytes
        {u"\U0001F600", "\xF0\x9F\x98\x80"},             // a surrogate pair, four bytes
        {std::u16string(1, u'\xD83D'), "\xEF\xBF\xBD"},  // high surrogate alone
        {std::u16string(1, u'\xDE00') + u"a",
         "\xEF\xBF\xBD"
         "a"},  // low surrogate alone
        {std::u16string(1, u'\xD83D') + u"a",
         "\xEF\xBF\xBD"
         "a"},  // high, not followed by low
    };
    for (const auto& c : cases) {
        EXPECT_EQ(resources::toUtf8(c.in), c.out);
    }
}

}  // namespace
