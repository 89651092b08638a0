// SPDX-License-Identifier: MIT
// The status byte sequences of the simulated port.
#include "simport/pin_patterns.h"

#include "base/numbers.h"
#include "pin_table.h"

namespace simport {

// The five lines in the window's order: pins 10, 11, 12, 13, 15.
std::uint8_t walkValue(std::size_t step) {
    return static_cast<std::uint8_t>(kPinTable[step % kPinTable.size()].mask);
}

std::uint8_t alternateValue(std::size_t step) { return step % 2 == 0 ? 0x00 : 0xF8; }

std::optional<std::uint8_t> toggleKey(std::uint8_t status, char key) {
    if (key < '1' || key > '5') return std::nullopt;
    return static_cast<std::uint8_t>(status ^ kPinTable[static_cast<std::size_t>(key - '1')].mask);
}

std::optional<std::uint8_t> parseStatusByte(std::string_view text) {
    if (text.size() < 3 || text.size() > 4 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X'))
        return std::nullopt;
    const std::optional<std::uint64_t> value = base::parseDigits(text.substr(2), 16, 0xFF);
    if (!value) return std::nullopt;
    return static_cast<std::uint8_t>(*value);
}

std::optional<std::int64_t> parseDurationNs(std::string_view text) {
    struct Unit {
        std::string_view name;
        std::int64_t ns;
    };
    static constexpr Unit kUnits[] = {{"us", 1'000}, {"ms", 1'000'000}, {"s", 1'000'000'000}};
    const std::size_t digits = text.find_first_not_of("0123456789");
    if (digits == 0 || digits == std::string_view::npos) return std::nullopt;
    for (const Unit& unit : kUnits) {
        if (text.substr(digits) != unit.name) continue;
        const std::optional<std::uint64_t> value =
            base::parseDigits(text.substr(0, digits), 10, (std::uint64_t{1} << 62) / unit.ns);
        if (!value) return std::nullopt;
        return static_cast<std::int64_t>(*value) * unit.ns;
    }
    return std::nullopt;
}

}  // namespace simport
