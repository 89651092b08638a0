// SPDX-License-Identifier: MIT
// The schedule of the line pulses a run writes: their widths, their order and the gaps between.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace bench {

struct PulsePlan {
    std::vector<double> widthsMs{3, 6, 10, 20, 30};
    int perWidth = 10;
    double gapMinMs = 150;  // quiet time after each pulse, drawn evenly from [min, max]
    double gapMaxMs = 250;
};

struct PlannedPulse {
    std::uint64_t riseNs = 0;  // from the start of the run
    std::uint64_t widthNs = 0;
};

// perWidth pulses of each width in a shuffled order, each rising a random gap after the one
// before fell, the first at 0: neither the widths nor the gaps keep step with the frames.
std::vector<PlannedPulse> planPulses(const PulsePlan& plan, std::mt19937_64& random);

}  // namespace bench
