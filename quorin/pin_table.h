// SPDX-License-Identifier: MIT
// The status register and the table that ties each shown bit to its pin and check box.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "base/parallel_port.h"
#include "resource.h"

// The status register of the standard parallel port at base 0x378 (LPT1): base + 1.
inline constexpr std::uint16_t STATUS_PORT = base::kLpt1Status;
static_assert(STATUS_PORT == 0x379);

struct PinRow {
    int bit;            // register bit, 0 = least significant
    int mask;           // 1 << bit
    int pin;            // connector pin that carries the line
    const char* line;   // the line's standard name
    int controlId;      // the check box that shows it
    const char* label;  // the check box's text
};

// In the order the sampling cycle handles the rows. Bits 0 to 2 are not shown.
inline constexpr std::array<PinRow, 5> kPinTable{{
    {6, 0x40, 10, "nAck", IDC_PIN10, "Pin 10"},
    {7, 0x80, 11, "Busy", IDC_PIN11, "Pin 11"},
    {5, 0x20, 12, "PError", IDC_PIN12, "Pin 12"},
    {4, 0x10, 13, "Select", IDC_PIN13, "Pin 13"},
    {3, 0x08, 15, "nFault", IDC_PIN15, "Pin 15"},
}};

inline constexpr const PinRow& kPin10 = kPinTable[0];
inline constexpr const PinRow& kPin11 = kPinTable[1];
inline constexpr const PinRow& kPin12 = kPinTable[2];
inline constexpr const PinRow& kPin13 = kPinTable[3];
inline constexpr const PinRow& kPin15 = kPinTable[4];

// The check state for a masked value: 0 when it is 0, 1 when it is the mask itself. No bit is
// inverted (bit 7 included): a box shows the register bit. Any other value has no state.
constexpr std::optional<int> checkStateOf(int maskedValue, int mask) {
    if (maskedValue == 0) return 0;
    if (maskedValue == mask) return 1;
    return std::nullopt;
}
