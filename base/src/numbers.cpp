// SPDX-License-Identifier: MIT
// Hex writing and unsigned parsing.
#include "base/numbers.h"

#include <charconv>
#include <cinttypes>
#include <cstdio>

namespace base {

std::string hexNumber(std::uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%" PRIx64, value);
    return text;
}

std::string hexUpper(std::uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%" PRIX64, value);
    return text;
}

std::string hexByte(std::uint8_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", unsigned{value});
    return text;
}

std::string hexCode(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08" PRIX32, value);
    return text;
}

std::string counted(std::uint64_t count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string{count == 1 ? one : many};
}

std::optional<std::uint64_t> parseDigits(std::string_view text, int radix, std::uint64_t largest) {
    // from_chars takes no sign, space or prefix for an unsigned type: digits only, all of them.
    std::uint64_t value = 0;
    const auto [stop, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, radix);
    if (text.empty() || error != std::errc{} || stop != text.data() + text.size() ||
        value > largest) {
        return std::nullopt;
    }
    return value;
}

}  // namespace base
