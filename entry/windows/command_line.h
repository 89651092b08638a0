// SPDX-License-Identifier: MIT
// quorin.exe's command line: which port to read, or the usage text.
#pragma once

#include <string>
#include <vector>

#include "base/result.h"
#include "port/port_opening.h"

namespace entry {

struct WindowsCommand {
    enum class Kind {
        Run,   // read `request`'s port
        Help,  // show the usage text and end
    };
    Kind kind = Kind::Run;
    port::PortRequest request;  // LPT1 unless /base names another
};

// The words after the program's name. Options are written /base, -base or --base, in any letter
// case, their value in the next word or after ':' or '='; /?, -?, /help, -help, --help or -h asks
// for the usage text. A failure's words say what was wrong, with no program name or newline.
base::Result<WindowsCommand> parseWindowsCommandLine(const std::vector<std::string>& arguments);

// The usage text, several lines ending in a newline.
std::string windowsUsage(const std::string& program);

}  // namespace entry
