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
    unsigned base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty() || text.size() > 3) return std::nullopt;
    unsigned value = 0;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        unsigned digit = 0;
        if (std::isdigit(u)) {
            digit = static_cast<unsigned>(c - '0');
        } else if (base == 16 && std::isxdigit(u)) {
            digit = static_cast<unsigned>(std::tolower(u) - 'a' + 10);
        } else {
            return std::nullopt;
        }
        value = value * base + digit;
    }
    if (value > 0xFF) return std::nullopt;
    return static_cast<std::uint8_t>(value);
}

}  // namespace simport
