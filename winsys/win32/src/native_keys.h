// SPDX-License-Identifier: MIT
// Which of the message loop's key messages are the core's.
#pragma once

#include <cstdint>
#include <optional>

#include "winsys/keys.h"

namespace winsys::win32 {

std::optional<Key> coreKeyOf(std::uint32_t message, std::uintptr_t virtualKey);
bool isCoreKeyRelease(std::uint32_t message, std::uintptr_t virtualKey);

}  // namespace winsys::win32
