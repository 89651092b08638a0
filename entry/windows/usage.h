// SPDX-License-Identifier: MIT
// quorin.exe's usage text, as /? shows it.
#pragma once

#include <string>

namespace entry {

// The usage text, several lines ending in a newline.
std::string windowsUsage(const std::string& program);

}  // namespace entry
