// SPDX-License-Identifier: MIT
// Reading back a port trace file written by the trace library.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bench {

struct PortTrace {
    std::vector<std::uint64_t> readTimes;  // CLOCK_MONOTONIC nanoseconds, one per recorded read
    std::uint64_t reads = 0;
    std::uint64_t changes = 0;
    std::uint64_t dropped = 0;
};

// Nothing, with `error` saying why, when the file is missing, not a trace or cut short.
std::optional<PortTrace> readPortTrace(const std::string& path, std::string& error);

}  // namespace bench
