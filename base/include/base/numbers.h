// SPDX-License-Identifier: MIT
// Numbers written and read as our programs show them: hex with 0x, plain unsigned decimals.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace base {

// "0x379", "0xd010": an I/O port, an address or a mask, in lower case with no padding.
std::string hexNumber(std::uint64_t value);
// "0xE010": a port as the window names it, upper-case digits, no padding.
std::string hexUpper(std::uint64_t value);
// "0x5A": a register's byte, two upper-case digits.
std::string hexByte(std::uint8_t value);
// "0xC0000096": a platform's 32-bit code, eight upper-case digits.
std::string hexCode(std::uint32_t value);
// "1 sample", "0 samples", "2 samples": a count and its noun, singular for one.
std::string counted(std::uint64_t count, std::string_view one, std::string_view many);

// Digits only, in `radix` 10 or 16 (no sign, no space, no prefix), at most `largest`.
std::optional<std::uint64_t> parseDigits(std::string_view text, int radix,
                                         std::uint64_t largest = UINT64_MAX);

}  // namespace base
