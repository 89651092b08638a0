// SPDX-License-Identifier: MIT
// quorin's command line on Linux: which port the window reads, or --help / --version.
#pragma once

#include <string>
#include <vector>

#include "base/result.h"
#include "port/open_port.h"

namespace entry {

struct Command {
    enum class Asked { Run, Help, Version };
    Asked asked = Asked::Run;
    port::PortRequest port;  // LPT1 unless --base or --device
};

// `arguments` without the program name. Every word is ours: Qt is given none, so its own options
// (-platform, -display, ...) are refused like any other unknown word; QT_QPA_PLATFORM chooses the
// platform. A refusal is one line saying why (exit status 2).
base::Result<Command> parseCommandLine(const std::vector<std::string>& arguments);

std::string usageText();

}  // namespace entry
