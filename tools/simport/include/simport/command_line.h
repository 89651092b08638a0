// SPDX-License-Identifier: MIT
// quorin-simport's command line: the file, the command and its arguments, and the usage text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"

namespace simport {

enum class Mode { Set, Walk, Toggle, Alternate, Pulses, Replay };

struct Command {
    bool help = false;  // --help: print the usage text and succeed, nothing else read
    std::string file;
    Mode mode = Mode::Set;
    std::uint8_t value = 0;              // set
    unsigned periodMs = 0;               // walk, alternate
    std::optional<unsigned long> count;  // walk, alternate, pulses: stop after this many
    std::int64_t pulseWidthNs = 0;       // pulses: how long Pin 10 stays flipped
    std::int64_t pulsePeriodNs = 0;      // pulses: from one pulse's start to the next one's
    bool checkOnly = false;              // --check: check the arguments and the file, write nothing
    std::string record;                  // replay: the quorin-watch jsonl or vcd record
    bool waitForReader = false;          // replay: its time starts once a program reads the port
};

inline constexpr unsigned kDefaultWalkPeriodMs = 500;
inline constexpr unsigned kDefaultAlternatePeriodMs = 2;  // one change per quorin sampling tick
// A printer's acknowledge is about 5 us; 10 ms apart, quorin-watch's fast mode sees each at once.
inline constexpr std::int64_t kDefaultPulseWidthNs = 5'000;
inline constexpr std::int64_t kDefaultPulsePeriodNs = 10'000'000;
// A pulse is timed by watching the clock; one shorter than a microsecond would be the write's
// own time, and one longer than a second needs no busy wait.
inline constexpr std::int64_t kShortestPulseNs = 1'000;
inline constexpr std::int64_t kLongestPulseNs = 1'000'000'000;
inline constexpr std::int64_t kLongestPulsePeriodNs = 60'000'000'000;

// `arguments` without the program name. --help and --check may stand anywhere.
// A refusal is why the arguments were refused (exit status 2).
base::Result<Command> parseCommandLine(const std::vector<std::string>& arguments);
std::string usageText();

}  // namespace simport
