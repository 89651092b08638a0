// SPDX-License-Identifier: MIT
// The five status bits quorin-watch watches, as the pin table gives them, and a line's level.
#pragma once

#include <cstdint>

#include "pin_table.h"

namespace watch {

// The five shown bits, worked out once at compile time rather than on every sample.
inline constexpr std::uint8_t kWatchedMask = [] {
    std::uint8_t mask = 0;
    for (const PinRow& row : kPinTable) mask = static_cast<std::uint8_t>(mask | row.mask);
    return mask;
}();

inline bool bitSet(std::uint8_t value, const PinRow& row) { return (value & row.mask) != 0; }

// A line's electrical level: the register bit, except Busy (bit 7), which the port inverts.
inline bool levelHigh(std::uint8_t value, const PinRow& row) {
    return row.bit == 7 ? !bitSet(value, row) : bitSet(value, row);
}

}  // namespace watch
