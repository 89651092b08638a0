// SPDX-License-Identifier: MIT
// Where a PC parallel port's status register sits: the one number every program and tool uses.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/numbers.h"

namespace base {

// LPT1, the standard PC parallel port, and the status register's place after a port's base.
inline constexpr std::uint16_t kLpt1Base = 0x378;
inline constexpr std::uint16_t kStatusOffset = 1;
inline constexpr std::uint16_t statusRegisterOf(std::uint16_t base) {
    return static_cast<std::uint16_t>(base + kStatusOffset);
}
// 0x379: the only I/O port quorin reads.
inline constexpr std::uint16_t kLpt1Status = statusRegisterOf(kLpt1Base);

// A base address as a person types it: hex after 0x or 0X ("0xd010") or decimal ("53264"), even
// (a port's registers start on an even address) and below 0x10000. Nothing for anything else.
inline std::optional<std::uint16_t> parsePortBase(std::string_view text) {
    const std::optional<std::uint64_t> value = parseUnsigned(text, 0xFFFF);
    if (!value || *value % 2 != 0) return std::nullopt;
    return static_cast<std::uint16_t>(*value);
}

}  // namespace base
