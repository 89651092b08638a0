// SPDX-License-Identifier: MIT
// The native window styles of the core's windows and controls.
#pragma once

#include <cstdint>

#include "winsys/window.h"

namespace winsys::win32 {

std::uint32_t buttonStyle(const Window& control);
std::uint32_t staticStyle(const Window& control);
// A top-level window's native style: its caption and boxes, never a sizing frame or the state
// bits, which the presenter applies itself.
std::uint32_t topLevelStyle(std::uint32_t style);
std::uint32_t topLevelExStyle(const Window& window);

}  // namespace winsys::win32
