// SPDX-License-Identifier: MIT
// What a run of line pulses showed on screen: each pulse matched with the indicator's pixel
// samples, and the figures over all pulses.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace bench {

// Times in nanoseconds of the trace clock.
struct Pulse {
    std::uint64_t rise = 0;  // just before the line was written high
    std::uint64_t fall = 0;  // just before it was written low again
};

struct PixelSample {
    std::uint64_t at = 0;  // when the pixels were in hand (the reply read): never early
    bool high = false;     // the indicator looked checked
};

struct PulseOutcome {
    bool drawn = false;    // the indicator went from unchecked to checked after the rise
    double latencyMs = 0;  // drawn: from the rise to the first sample that saw it checked
    double shownMs = 0;    // drawn: from that sample to the first that saw it unchecked again
};

// One outcome per pulse. A pulse owns the samples from its rise to the next pulse's rise (the
// last one, to the end of the samples); it is drawn when, in them, the indicator turns checked
// after being seen unchecked, so a previous pulse still shown at its rise does not count for it.
// Both edges on screen are taken at the first sample that saw them: the latency is late by at
// most one sampling period, the shown time is not biased. A pulse still shown at the next rise,
// or at the end, is counted as shown until the last sample before it. `samples` must be in time
// order.
std::vector<PulseOutcome> tracePulses(std::span<const Pulse> pulses,
                                      std::span<const PixelSample> samples);

struct PulseSummary {
    std::size_t pulses = 0;
    std::size_t drawn = 0;
    std::size_t held = 0;                   // drawn and shown for at least the held time
    std::optional<double> latencyMedianMs;  // over the drawn pulses; nothing when none was
    std::optional<double> latencyMaxMs;
};

PulseSummary summarizePulses(std::span<const PulseOutcome> outcomes, double heldMs);

}  // namespace bench
