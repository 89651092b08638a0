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

}  // namespace simport
