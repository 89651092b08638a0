// SPDX-License-Identifier: MIT
// Rate and interval figures of a run of timed ticks inside a measuring window.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace bench {

struct TickSummary {
    std::size_t ticks = 0;      // ticks that began inside the window
    double ticksPerSecond = 0;  // those ticks over the window's length
    double minMs = 0;           // intervals between consecutive ticks inside the window
    double medianMs = 0;
    double p90Ms = 0;
    double p99Ms = 0;
    double maxMs = 0;
};

// The value below which `fraction` of the sorted values lie, by nearest rank: the smallest value
// such that at least that fraction of all values are at most it. `sorted` must not be empty.
double nearestRank(const std::vector<double>& sorted, double fraction);

// Tick times in nanoseconds of one clock; the window is [from, to). Nothing when fewer than two
// ticks fall inside it or the window is empty.
std::optional<TickSummary> summarizeTicks(std::span<const std::uint64_t> tickTimes,
                                          std::uint64_t from, std::uint64_t to);

}  // namespace bench
