// SPDX-License-Identifier: MIT
// UTF-8 to UTF-16 through the system's own conversion.
#include "text_conversion.h"

#include <windows.h>

namespace winsys::win32 {

std::wstring toWide(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int size = static_cast<int>(utf8.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    if (length <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
    return wide;
}

}  // namespace winsys::win32
