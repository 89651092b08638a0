// SPDX-License-Identifier: MIT
// Tick rate and interval percentiles over a window of a trace.
#include "tick_summary.h"

#include <algorithm>
#include <cmath>

namespace bench {

double nearestRank(const std::vector<double>& sorted, double fraction) {
    const double rank = std::ceil(fraction * static_cast<double>(sorted.size()));
    const auto index = static_cast<std::size_t>(std::max(rank, 1.0)) - 1;
    return sorted[std::min(index, sorted.size() - 1)];
}

std::optional<TickSummary> summarizeTicks(std::span<const std::uint64_t> tickTimes,
                                          std::uint64_t from, std::uint64_t to) {
    if (to <= from) return std::nullopt;
    std::vector<std::uint64_t> inside;
    for (const std::uint64_t time : tickTimes) {
        if (time >= from && time < to) inside.push_back(time);
    }
    if (inside.size() < 2) return std::nullopt;
    // One thread reads the port, so the times come in order; sorting costs little and keeps the
    // intervals right should a second reader ever appear.
    std::sort(inside.begin(), inside.end());

    std::vector<double> intervalsMs;
    intervalsMs.reserve(inside.size() - 1);
    for (std::size_t i = 1; i < inside.size(); ++i) {
        intervalsMs.push_back(static_cast<double>(inside[i] - inside[i - 1]) / 1e6);
    }
    std::sort(intervalsMs.begin(), intervalsMs.end());

    TickSummary summary;
    summary.ticks = inside.size();
    summary.ticksPerSecond =
        static_cast<double>(inside.size()) / (static_cast<double>(to - from) / 1e9);
    summary.minMs = intervalsMs.front();
    summary.medianMs = nearestRank(intervalsMs, 0.5);
    summary.p90Ms = nearestRank(intervalsMs, 0.9);
    summary.p99Ms = nearestRank(intervalsMs, 0.99);
    summary.maxMs = intervalsMs.back();
    return summary;
}

}  // namespace bench
