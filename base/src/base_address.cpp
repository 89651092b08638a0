// SPDX-License-Identifier: MIT
// Reading a base address given on a command line.
#include "base/base_address.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "base/numbers.h"

namespace base {
namespace {

constexpr std::uint64_t kLargest = 0xFFFF;

bool allDecimalDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// What is wrong with `text`, and the spelling likely meant; empty when nothing more can be said.
std::string whyNot(std::string_view text) {
    const std::optional<std::uint64_t> asHex = parseDigits(text, 16, kLargest);
    if (allDecimalDigits(text)) {
        const std::string digits{text};
        std::string why = ": decimal is not read, so that " + digits + " is never taken for 0x" +
                          digits + " or the other way round";
        std::vector<std::string> spellings;
        if (asHex && isPortBase(*asHex))
            spellings.push_back(hexNumber(*asHex) + " for hex " + digits);
        const std::optional<std::uint64_t> decimal = parseDigits(text, 10, kLargest);
        if (decimal && isPortBase(*decimal))
            spellings.push_back(hexNumber(*decimal) + " for decimal " + digits);
        for (std::size_t i = 0; i < spellings.size(); ++i)
            why += (i == 0 ? "; write " : ", ") + spellings[i];
        return why;
    }
    if (asHex) return isPortBase(*asHex) ? ": write it " + hexNumber(*asHex) : std::string{};
    if (text.size() <= 2 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) return {};
    const std::optional<std::uint64_t> value = parseDigits(text.substr(2), 16);
    if (!value) return {};
    if (*value > kLargest) return ": the I/O ports end at 0xffff";
    if (*value < kLowestPortBase) {
        return ": the I/O ports below 0x100 are the PC's own controllers (interrupt, DMA, timer), "
               "never a parallel port's";
    }
    return ": a port's base is even (" + hexNumber(*value) +
           " is the status register of the port at " + hexNumber(*value - 1) + ")";
}

}  // namespace

bool isPortBase(std::uint64_t value) {
    return value >= kLowestPortBase && value <= kLargest && value % 2 == 0;
}

Result<std::uint16_t> parseBaseAddress(std::string_view option, std::string_view text) {
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        const std::optional<std::uint64_t> value = parseDigits(text.substr(2), 16, kLargest);
        if (value && isPortBase(*value)) return static_cast<std::uint16_t>(*value);
    }
    return failure(std::string{option} +
                   " takes a base address in hex with 0x, even, from 0x100 to 0xfffe (such as "
                   "0xd010), not '" +
                   std::string{text} + "'" + whyNot(text));
}

}  // namespace base
