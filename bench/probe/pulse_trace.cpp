// SPDX-License-Identifier: MIT
// Matching line pulses with the indicator samples that show them.
#include "pulse_trace.h"

#include <algorithm>
#include <limits>

#include "tick_summary.h"

namespace bench {
namespace {

// The subtraction is unsigned, so `to` must not be earlier than `from`.
double milliseconds(std::uint64_t from, std::uint64_t to) {
    return static_cast<double>(to - from) / 1e6;
}

}  // namespace

std::vector<PulseOutcome> tracePulses(std::span<const Pulse> pulses,
                                      std::span<const PixelSample> samples) {
    std::vector<PulseOutcome> outcomes;
    outcomes.reserve(pulses.size());
    for (std::size_t i = 0; i < pulses.size(); ++i) {
        const std::uint64_t rise = pulses[i].rise;
        const std::uint64_t end =
            i + 1 < pulses.size() ? pulses[i + 1].rise : std::numeric_limits<std::uint64_t>::max();
        // The first sample at or after the rise; the binary search is what needs the samples in
        // time order.
        auto at = std::lower_bound(samples.begin(), samples.end(), rise,
                                   [](const PixelSample& s, std::uint64_t t) { return s.at < t; });
        // Unchecked at the rise unless the last sample before it saw the box checked.
        bool seenUnchecked = at == samples.begin() || !std::prev(at)->high;
        PulseOutcome outcome;
        std::uint64_t shownFrom = 0;
        std::uint64_t lastSeen = 0;
        for (; at != samples.end() && at->at < end; ++at) {
            lastSeen = at->at;
            if (!at->high) {
                // Leaves `at` on the sample that saw the box unchecked again, which the shown time
                // is taken from below.
                if (outcome.drawn) break;
                seenUnchecked = true;
            } else if (seenUnchecked && !outcome.drawn) {
                outcome.drawn = true;
                shownFrom = at->at;
                outcome.latencyMs = milliseconds(rise, at->at);
            }
        }
        if (outcome.drawn) {
            // With a rise at 0, checked samples at 20 and 50 ms and an unchecked one at 60 ms, the
            // latency is 20 ms and the shown time 40 ms. Had the next pulse risen at 55 ms, the
            // shown time would end at the sample at 50 ms and be 30 ms.
            const bool endedUnchecked = at != samples.end() && at->at < end;
            outcome.shownMs = milliseconds(shownFrom, endedUnchecked ? at->at : lastSeen);
        }
        outcomes.push_back(outcome);
    }
    return outcomes;
}

PulseSummary summarizePulses(std::span<const PulseOutcome> outcomes, double heldMs) {
    PulseSummary summary;
    summary.pulses = outcomes.size();
    std::vector<double> latencies;
    for (const PulseOutcome& outcome : outcomes) {
        if (!outcome.drawn) continue;
        ++summary.drawn;
        if (outcome.shownMs >= heldMs) ++summary.held;
        latencies.push_back(outcome.latencyMs);
    }
    // nearestRank needs a sorted list with at least one value. For an even count it gives the
    // lower middle one, not a mean: 10, 20, 30 and 40 have the median 20.
    if (!latencies.empty()) {
        std::sort(latencies.begin(), latencies.end());
        summary.latencyMedianMs = nearestRank(latencies, 0.5);
        summary.latencyMaxMs = latencies.back();
    }
    return summary;
}

}  // namespace bench
