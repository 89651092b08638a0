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
// Decimal, or hex after 0x or 0X: "888", "0x378".
std::optional<std::uint64_t> parseUnsigned(std::string_view text,
                                           std::uint64_t largest = UINT64_MAX);
// A parallel port's base address as a user gives it: "0xd010", "0XD010" or decimal "53264", even
// and below 0x10000 (a port's registers start at an even address). Nothing for anything else.
std::optional<std::uint16_t> parseBaseAddress(std::string_view text);

}  // namespace base
