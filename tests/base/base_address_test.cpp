// SPDX-License-Identifier: MIT
// A base address on a command line: hex after 0x only, even, from 0x100; one line for each refusal.
#include "base/base_address.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(BaseAddress, OnlyAnEvenHexBaseFrom0x100IsRead) {
    for (const auto& [text, read] : std::vector<std::pair<const char*, int>>{{"0xd010", 0xd010},
                                                                             {"0XE000", 0xe000},
                                                                             {"0x378", 0x378},
                                                                             {"0x0378", 0x378},
                                                                             {"0x100", 0x100},
                                                                             {"0xfffe", 0xfffe}}) {
        const base::Result<std::uint16_t> got = base::parseBaseAddress("--base", text);
        ASSERT_TRUE(got) << text << ": " << got.failure().words;
        EXPECT_EQ(*got, read) << text;
    }
}

// Each refusal is one line that names the option and the word, then why, with the spelling
// likely meant where there is one.
TEST(BaseAddress, EachRefusalSaysWhyInOneLine) {
    struct Case {
        const char* text;
        const char* why;  // what follows "not 'TEXT'"
    };
    const std::vector<Case> cases = {
        {"378",
         ": decimal is not read, so that 378 is never taken for 0x378 or the other way round; "
         "write 0x378 for hex 378, 0x17a for decimal 378"},
        {"0378",
         ": decimal is not read, so that 0378 is never taken for 0x0378 or the other way "
         "round; write 0x378 for hex 0378, 0x17a for decimal 0378"},
        {"888", "; write 0x888 for hex 888, 0x378 for decimal 888"},
        {"53264",
         "decimal is not read, so that 53264 is never taken for 0x53264 or the other way "
         "round; write 0xd010 for decimal 53264"},
        {"0", ": decimal is not read, so that 0 is never taken for 0x0 or the other way round"},
        {"d010", ": write it 0xd010"},
        {"0x0", ": the I/O ports below 0x100 are the PC's own controllers"},
        {"0xfe", ": the I/O ports below 0x100"},
        {"0x379", ": a port's base is even (0x379 is the status register of the port at 0x378)"},
        {"0x10000", ": the I/O ports end at 0xffff"},
        {"0x", ""},
        {"0x-378", ""},
        {"-0x378", ""},
        {"0x378 ", ""},
        {"twelve", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        const base::Result<std::uint16_t> got = base::parseBaseAddress("/base", c.text);
        ASSERT_FALSE(got) << "'" << c.text << "' read as " << *got;
        const std::string& line = got.failure().words;
        const std::string head =
            "/base takes a base address in hex with 0x, even, from 0x100 to 0xfffe (such as "
            "0xd010), not '" +
            std::string{c.text} + "'";
        EXPECT_EQ(line.rfind(head, 0), 0u) << line;
        if (*c.why == '\0') {
            EXPECT_EQ(line, head);
        } else {
            EXPECT_NE(line.find(c.why, head.size()), std::string::npos) << line;
        }
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    }
}

}  // namespace
