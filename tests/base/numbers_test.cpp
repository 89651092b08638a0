// SPDX-License-Identifier: MIT
// Hex as our programs write it, and unsigned numbers as they read them.
#include "base/numbers.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

TEST(Numbers, HexIsWrittenInThreeShapes) {
    EXPECT_EQ(base::hexNumber(0x379), "0x379");
    EXPECT_EQ(base::hexNumber(0xD010), "0xd010");
    EXPECT_EQ(base::hexNumber(0), "0x0");
    EXPECT_EQ(base::hexByte(0x5A), "0x5A");
    EXPECT_EQ(base::hexByte(0x08), "0x08");
    EXPECT_EQ(base::hexCode(0xC0000096), "0xC0000096");
    EXPECT_EQ(base::hexCode(0x7E), "0x0000007E");
}

TEST(Numbers, OnlyWholeUnsignedNumbersWithinTheirBoundAreRead) {
    struct Case {
        const char* text;
        std::uint64_t largest;
        std::optional<std::uint64_t> read;
    };
    const Case cases[] = {
        {"888", UINT64_MAX, 888},
        {"0x378", UINT64_MAX, 0x378},
        {"0XE010", UINT64_MAX, 0xE010},
        {"0xffff", 0xFFFF, 0xFFFF},
        {"0x10000", 0xFFFF, std::nullopt},
        {"18446744073709551615", UINT64_MAX, UINT64_MAX},
        {"18446744073709551616", UINT64_MAX, std::nullopt},
        {"", UINT64_MAX, std::nullopt},
        {"0x", UINT64_MAX, std::nullopt},
        {"-1", UINT64_MAX, std::nullopt},
        {"+1", UINT64_MAX, std::nullopt},
        {" 1", UINT64_MAX, std::nullopt},
        {"1 ", UINT64_MAX, std::nullopt},
        {"12a", UINT64_MAX, std::nullopt},
        {"0x-1", UINT64_MAX, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(base::parseUnsigned(c.text, c.largest), c.read) << '"' << c.text << '"';
    }
    EXPECT_EQ(base::parseDigits("ff", 16), 0xFFU);
    EXPECT_EQ(base::parseDigits("ff", 10), std::nullopt);
}

TEST(Numbers, BaseAddressesAcceptedAndRefused) {
    struct Case {
        const char* text;
        int base;  // -1: refused
    };
    for (const Case& c : std::vector<Case>{{"0xd010", 0xd010},
                                           {"0XE000", 0xe000},
                                           {"888", 0x378},
                                           {"0xfffe", 0xfffe},
                                           {"0x10000", -1},
                                           {"65536", -1},
                                           {"0x379", -1},
                                           {"889", -1},
                                           {"0x", -1},
                                           {"d010", -1},
                                           {"-0x378", -1},
                                           {"0x378 ", -1},
                                           {"", -1}}) {
        const auto got = base::parseBaseAddress(c.text);
        if (c.base < 0) {
            EXPECT_FALSE(got) << "'" << c.text << "' read as " << *got;
        } else {
            ASSERT_TRUE(got) << c.text;
            EXPECT_EQ(*got, c.base) << c.text;
        }
    }
}

}  // namespace
