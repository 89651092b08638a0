// SPDX-License-Identifier: MIT
// quorin-simport's command line: the file, the command and its arguments, and the usage text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace simport {

enum class Mode { Set, Walk, Toggle, Alternate, Replay };

struct Command {
    std::string file;
    Mode mode = Mode::Set;
    std::uint8_t value = 0;              // set
    unsigned periodMs = 0;               // walk, alternate
    std::optional<unsigned long> count;  // walk, alternate: stop after this many changes
    bool checkOnly = false;              // --check: check the arguments and the file, write nothing
    std::string record;                  // replay: the quorin-watch jsonl record to play back
};

struct ParsedCommandLine {
    std::optional<Command> command;
    bool help = false;  // --help: print the usage text and succeed
    std::string error;  // why the arguments were refused (exit status 2)
};

inline constexpr unsigned kDefaultWalkPeriodMs = 500;
inline constexpr unsigned kDefaultAlternatePeriodMs = 2;  // one change per quorin sampling tick

// `arguments` without the program name. --help and --check may stand anywhere.
ParsedCommandLine parseCommandLine(const std::vector<std::string>& arguments);
std::string usageText();

}  // namespace simport
