// quorin-simport's command line: the file, the command and its arguments, and the usage text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace simport {

enum class Mode { Set, Walk, Toggle, Alternate };

struct Command {
    std::string file;
    Mode mode = Mode::Set;
    std::uint8_t value = 0;              // set
    unsigned periodMs = 0;               // walk, alternate
    std::optional<unsigned long> count;  // walk, alternate: stop after this many changes
};

struct ParsedCommandLine {
    std::optional<Command> command;
    bool help = false;  // --help: print the usage text and succeed
    std::string error;  // why the arguments were refused
};

inline constexpr unsigned kDefaultWalkPeriodMs = 500;
inline constexpr unsigned kDefaultAlternatePeriodMs = 2;  // one change per quorin sampling tick

// `arguments` without the program name.
ParsedCommandLine parseCommandLine(const std::vector<std::string>& arguments);
std::string usageText();

}  // namespace simport
