// SPDX-License-Identifier: MIT
// Where a PC parallel port's status register sits: the one number every program and tool uses.
#pragma once

#include <cstdint>

namespace base {

// LPT1, the standard PC parallel port, and the status register's place after a port's base.
inline constexpr std::uint16_t kLpt1Base = 0x378;
inline constexpr std::uint16_t kStatusOffset = 1;
inline constexpr std::uint16_t statusRegisterOf(std::uint16_t base) {
    return static_cast<std::uint16_t>(base + kStatusOffset);
}
// 0x379: the only I/O port quorin reads.
inline constexpr std::uint16_t kLpt1Status = statusRegisterOf(kLpt1Base);

}  // namespace base
