// SPDX-License-Identifier: MIT
// The composition roots' first step: the name of the program's application object.
#pragma once

#include <optional>
#include <string>

namespace entry {

// The application object's name, which captions the start-up message box and names the program
// to the display. Static construction has made the object before main() runs; a program linked
// without one gets a line on stderr and nothing here, and main() ends with status 1.
std::optional<std::string> applicationName();

}  // namespace entry
