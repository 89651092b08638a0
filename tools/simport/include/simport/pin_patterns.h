// SPDX-License-Identifier: MIT
// What the simulated port's status byte goes through: the pins, the walk, the toggles, alternation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace simport {

// Step N of a walk raises one pin alone: pin 10, 11, 12, 13, 15, then pin 10 again.
std::uint8_t walkValue(std::size_t step);
// Step N of an alternation: 0x00 on even steps, 0xF8 (all five pins) on odd ones.
std::uint8_t alternateValue(std::size_t step);
// Keys '1' to '5' flip pins 10, 11, 12, 13, 15 of `status`; any other key is not a toggle.
std::optional<std::uint8_t> toggleKey(std::uint8_t status, char key);
// "0x58", "0XF8", "0x0": 0x or 0X and one or two hex digits. Nothing for anything else: decimal
// is not a second syntax ("10" would read as ten where 0x10 may be meant), nor bare hex digits.
std::optional<std::uint8_t> parseStatusByte(std::string_view text);
// "5us", "10ms", "2s": a whole number and its unit, in nanoseconds. A bare number is refused, so
// that a width is never taken in the wrong unit. Nothing past 2^62 ns, nor for any other text.
std::optional<std::int64_t> parseDurationNs(std::string_view text);
// Pin 10's bit in the status register (nAck, bit 6): the line that pulses flip.
inline constexpr std::uint8_t kPulsedPinMask = 0x40;
// During a pulse the status byte has Pin 10 flipped: high when the line rests low, low when it
// rests high (as a printer's acknowledge pulls it), the other bits as they rest.
inline std::uint8_t pulsedValue(std::uint8_t resting) {
    return static_cast<std::uint8_t>(resting ^ kPulsedPinMask);
}

}  // namespace simport
