// SPDX-License-Identifier: MIT
// quorin's command line, on every platform: which port the window reads, --help or --version;
// any other word is ignored.
#pragma once

#include <string>
#include <vector>

#include "base/option_value.h"
#include "base/result.h"
#include "port/open_port.h"

namespace entry {

struct Command {
    enum class Asked { Run, Help, Version };
    Asked asked = Asked::Run;
    port::PortRequest port;            // LPT1 unless --base or --device
    std::vector<std::string> ignored;  // the words that are none of the options, in order
};

// `arguments` without the program name, in the platform's spellings (on Windows also /base,
// /BASE:0xe010, /?). --help and --version answer at once. --base and --device choose the port as
// quorin-watch's do, and a value they cannot take is refused in one line saying why (exit status
// 2): a known option is never ignored. Every other word changes nothing: the window opens as if
// it were not there, and the word is in `ignored`. None goes to the toolkit: Qt is given the
// program's name only, so its own options (-platform, -display, ...) are ignored like any other
// word; QT_QPA_PLATFORM chooses the platform.
base::Result<Command> parseCommandLine(const std::vector<std::string>& arguments,
                                       base::OptionSpelling spelling = base::kNativeSpelling);

// The one line (without a newline) that names the words `program` ignored, their control bytes
// shown as \xNN, and the command that lists its options: "quorin: ignored '--bogus', not an option
// of quorin (quorin --help lists them)".
std::string ignoredWordsLine(const std::string& program, const std::string& helpCommand,
                             const std::vector<std::string>& ignored);

}  // namespace entry
