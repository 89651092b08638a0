// A start-up error shown in a message box, where the session has a display.
#pragma once

#include <string>

namespace framework {

// Shows `text` in a modal message box and returns once it is closed. Does nothing without a
// display. Runs the box in a child process, so a display that cannot be reached costs only the
// box, never the caller's own exit status.
void showStartupErrorBox(const std::string& programName, const std::string& title,
                         const std::string& text);

}  // namespace framework
