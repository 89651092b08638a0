// SPDX-License-Identifier: MIT
// The status byte sequences of the simulated port.
#include "simport/pin_patterns.h"

#include <cctype>

namespace simport {

std::uint8_t walkValue(std::size_t step) { return kPins[step % kPins.size()].mask; }

std::uint8_t alternateValue(std::size_t step) { return step % 2 == 0 ? 0x00 : 0xF8; }

std::optional<std::uint8_t> toggleKey(std::uint8_t status, char key) {
    if (key < '1' || key > '5') return std::nullopt;
    return static_cast<std::uint8_t>(status ^ kPins[static_cast<std::size_t>(key - '1')].mask);
}

std::optional<std::uint8_t> parseStatusByte(std::string_view text) {
    if (text.size() < 3 || text.size() > 4 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X'))
        return std::nullopt;
    unsigned value = 0;
    for (const char c : text.substr(2)) {
        const auto u = static_cast<unsigned char>(c);
        if (!std::isxdigit(u)) return std::nullopt;
        value = value * 16 +
                static_cast<unsigned>(std::isdigit(u) ? c - '0' : std::tolower(u) - 'a' + 10);
    }
    return static_cast<std::uint8_t>(value);
}

}  // namespace simport
