// SPDX-License-Identifier: MIT
// quorin-simport's command line: the file, the command and its arguments, and the usage text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"

namespace simport {

enum class Mode { Set, Walk, Toggle, Alternate, Replay };

struct Command {
    bool help = false;  // --help: print the usage text and succeed, nothing else read
    std::string file;
    Mode mode = Mode::Set;
    std::uint8_t value = 0;              // set
    unsigned periodMs = 0;               // walk, alternate
    std::optional<unsigned long> count;  // walk, alternate: stop after this many changes
    bool checkOnly = false;              // --check: check the arguments and the file, write nothing
    std::string record;                  // replay: the quorin-watch jsonl record to play back
};

inline constexpr unsigned kDefaultWalkPeriodMs = 500;
inline constexpr unsigned kDefaultAlternatePeriodMs = 2;  // one change per quorin sampling tick

// `arguments` without the program name. --help and --check may stand anywhere.
// A refusal is why the arguments were refused (exit status 2).
base::Result<Command> parseCommandLine(const std::vector<std::string>& arguments);
std::string usageText();

}  // namespace simport
