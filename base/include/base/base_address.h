// SPDX-License-Identifier: MIT
// A parallel port's base address as a user gives it on a command line, and why one is refused.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/result.h"

namespace base {

// The lowest base taken: the I/O ports below 0x100 are the PC's own controllers (interrupt,
// DMA, timer, keyboard), never a parallel port's.
inline constexpr std::uint16_t kLowestPortBase = 0x100;

// Whether `value` can be a port's base: even, from 0x100 to 0xfffe.
bool isPortBase(std::uint64_t value);

// The value of `option` (--base, /base): hex after 0x or 0X, even (a port's registers start at
// an even address), from 0x100 to 0xfffe. Decimal is never read, so that 378 is never taken for
// 0x378 (or 0378 for 0x17a). The failure is the one line that says why, naming `option`, with
// the spelling that was likely meant.
Result<std::uint16_t> parseBaseAddress(std::string_view option, std::string_view text);

}  // namespace base
