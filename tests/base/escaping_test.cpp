// SPDX-License-Identifier: MIT
// Text our programs did not make, as JSON and as a line's text: well-formed UTF-8 kept, every
// other byte and every control character escaped so that no line breaks or turns invalid.
#include "base/escaping.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
    const char* what;
    std::string in;
    std::string json;  // quotes included
    std::string printable;
    bool utf8 = false;  // well-formed UTF-8 throughout (controls are)
};

const Case kCases[] = {
    {"a plain path", "/dev/parport0", R"("/dev/parport0")", "/dev/parport0", true},
    {"quotes and backslashes", R"(a"b\c)", R"("a\"b\\c")", R"(a"b\\c)", true},
    {"a newline and an escape sequence", "x\n0x58 \x1b[2J", R"("x\u000a0x58 \u001b[2J")",
     R"(x\x0a0x58 \x1b[2J)", true},
    {"a NUL, a carriage return and a bell", std::string{"a\0b\rc\a", 6},
     R"("a\u0000b\u000dc\u0007")", R"(a\x00b\x0dc\x07)", true},
    {"DEL and a C1 control (U+009B, CSI)",
     "a\x7f"
     "b\xc2\x9b",
     "\"a\x7f"
     "b\xc2\x9b\"",
     R"(a\x7fb\xc2\x9b)", true},
    {"two, three and four byte characters", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x94\x8c",
     "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x94\x8c\"", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x94\x8c",
     true},
    {"a byte that starts nothing", "/tmp/\xff/parport0", R"("/tmp/\u00ff/parport0")",
     R"(/tmp/\xff/parport0)"},
    {"a stray continuation byte", "a\x80", R"("a\u0080")", R"(a\x80)"},
    {"a sequence cut short by the end", "a\xe2\x82", R"("a\u00e2\u0082")", R"(a\xe2\x82)"},
    {"a sequence cut short by ASCII",
     "\xc3"
     "A",
     R"("\u00c3A")", R"(\xc3A)"},
    {"overlong forms", "\xc0\xaf\xe0\x80\xaf", R"("\u00c0\u00af\u00e0\u0080\u00af")",
     R"(\xc0\xaf\xe0\x80\xaf)"},
    {"a surrogate", "\xed\xa0\x80", R"("\u00ed\u00a0\u0080")", R"(\xed\xa0\x80)"},
    {"past U+10FFFF", "\xf4\x90\x80\x80", R"("\u00f4\u0090\u0080\u0080")", R"(\xf4\x90\x80\x80)"},
    {"the last characters of each length", "\x7f\xdf\xbf\xef\xbf\xbf\xf4\x8f\xbf\xbf",
     "\"\x7f\xdf\xbf\xef\xbf\xbf\xf4\x8f\xbf\xbf\"", "\\x7f\xdf\xbf\xef\xbf\xbf\xf4\x8f\xbf\xbf",
     true},
};

TEST(Escaping, JsonKeepsUtf8AndEscapesEveryOtherByte) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(base::jsonString(c.in), c.json);
    }
}

TEST(Escaping, WellFormedUtf8IsToldFromStrayBytesAndBadSequences) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(base::isWellFormedUtf8(c.in), c.utf8);
    }
}

TEST(Escaping, PrintableTextShowsControlsAndStrayBytesAsHex) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(base::printableText(c.in), c.printable);
    }
}

}  // namespace
