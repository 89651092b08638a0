// SPDX-License-Identifier: MIT
// Conversion of the resources' UTF-16 text for the layers above, which work in UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace resources {

// A lone surrogate becomes U+FFFD, so any UTF-16 input gives valid UTF-8.
std::string toUtf8(std::u16string_view text);

}  // namespace resources
