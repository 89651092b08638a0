// SPDX-License-Identifier: MIT
// UTF-8, as the core holds texts, to the UTF-16 the wide Win32 calls take.
#pragma once

#include <string>

namespace winsys::win32 {

// Invalid UTF-8 sequences become U+FFFD.
std::wstring toWide(const std::string& utf8);

}  // namespace winsys::win32
