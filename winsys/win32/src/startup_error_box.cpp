// SPDX-License-Identifier: MIT
// The message box of a start-up that cannot go on, before any window of the core exists.
#include <string>

#include "text_conversion.h"
#include "winsys/win32/win32_presenter.h"

#include <windows.h>

namespace winsys::win32 {

void showStartupErrorBox(const std::string& caption, const std::string& text) {
    MessageBoxW(nullptr, toWide(text).c_str(), toWide(caption).c_str(),
                MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

}  // namespace winsys::win32
