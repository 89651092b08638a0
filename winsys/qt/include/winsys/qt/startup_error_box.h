// SPDX-License-Identifier: MIT
// A start-up error shown in a message box, where the session has a display.
#pragma once

#include <string>

namespace winsys::qt {

// Shows `text` in a modal message box titled `title` and returns once it is closed. Does
// nothing without a display, or when the display check finds none that opens (Qt would abort in
// the box's process, with lines of its own). Runs the box in a child process, so a display that
// cannot be reached costs only the box, never the caller's own exit status.
void showStartupErrorBox(const std::string& programName, const std::string& title,
                         const std::string& text);

}  // namespace winsys::qt
