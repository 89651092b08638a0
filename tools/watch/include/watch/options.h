// SPDX-License-Identifier: MIT
// quorin-watch's command line: which port, how often, for how long, in which format.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "port/open_port.h"

namespace watch {

enum class Format { Text, Csv, Jsonl, Vcd };

inline constexpr unsigned kDefaultPeriodMs = 2;
inline constexpr unsigned kMaxPeriodMs = 1000;
inline constexpr double kMaxDurationS = 31'622'400.0;  // a year and a day: past that, a typo

// What the command line asks for besides watching.
enum class Asked { Watch, Help, Version };

struct Options {
    Asked asked = Asked::Watch;  // --help or --version: print it and exit, nothing else read
    port::PortRequest port;      // which status register: LPT1, --base or --device
    bool list = false;           // --list: print the system's parallel ports and exit
    unsigned periodMs = kDefaultPeriodMs;
    std::optional<unsigned long> count;  // stop after this many changes
    std::optional<double> durationS;     // stop after this many seconds
    Format format = Format::Text;
    bool levels = false;  // show each line's electrical level too
};

// `arguments` without the program name. Options take their value as the next word or after '='.
// A refusal is one line: why the arguments were refused (exit status 2).
base::Result<Options> parseArguments(const std::vector<std::string>& arguments);

std::string usageText();

}  // namespace watch
