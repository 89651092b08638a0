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
        int radix;
        std::uint64_t largest;
        std::optional<std::uint64_t> read;
    };
    const Case cases[] = {
        {"888", 10, UINT64_MAX, 888},
        {"378", 16, UINT64_MAX, 0x378},
        {"E010", 16, UINT64_MAX, 0xE010},
        {"ffff", 16, 0xFFFF, 0xFFFF},
        {"10000", 16, 0xFFFF, std::nullopt},
        {"18446744073709551615", 10, UINT64_MAX, UINT64_MAX},
        {"18446744073709551616", 10, UINT64_MAX, std::nullopt},
        {"", 10, UINT64_MAX, std::nullopt},
        {"0x378", 16, UINT64_MAX, std::nullopt},
        {"-1", 10, UINT64_MAX, std::nullopt},
        {"+1", 10, UINT64_MAX, std::nullopt},
        {" 1", 10, UINT64_MAX, std::nullopt},
        {"1 ", 10, UINT64_MAX, std::nullopt},
        {"12a", 10, UINT64_MAX, std::nullopt},
        {"ff", 10, UINT64_MAX, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(base::parseDigits(c.text, c.radix, c.largest), c.read)
            << '"' << c.text << "\" in radix " << c.radix;
    }
}

}  // namespace
