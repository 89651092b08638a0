// SPDX-License-Identifier: MIT
// A run of Pin 10 pulses written to the simulated port while the indicator of its box is watched
// through the X server.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pulse_plan.h"
#include "pulse_trace.h"

namespace bench {

struct PulseRun {
    std::vector<Pulse> pulses;     // as written, on the trace clock
    std::vector<double> widthsMs;  // the planned width of each
    std::vector<PixelSample> samples;
    double longestSampleGapMs = 0;  // the sampler's own worst stall
};

// The line the pulses drive: Pin 10, bit 6 of the status register.
inline constexpr std::uint8_t kPulsedLine = 0x40;

// Finds the indicator of the line's box in `window` (pictures with the line low and high), then
// writes the plan's pulses into `portFile` from a thread of their own, the other lines as the
// file held them, while this thread reads the indicator's pixels every 0.3 ms. Throws
// std::runtime_error when the file cannot be written or the indicator cannot be found.
PulseRun runPulses(std::uint32_t window, const std::string& portFile, const PulsePlan& plan);

}  // namespace bench
