// SPDX-License-Identifier: MIT
// quorin's usage text on Linux, as --help prints it.
#pragma once

#include <string>

namespace entry {

std::string usageText();

}  // namespace entry
