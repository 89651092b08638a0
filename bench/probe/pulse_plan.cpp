// SPDX-License-Identifier: MIT
// Making the pulse schedule.
#include "pulse_plan.h"

#include <algorithm>
#include <cmath>

namespace bench {
namespace {

// Rounds to the nearest nanosecond instead of cutting off: 0.3 ms becomes 300000.
std::uint64_t nanoseconds(double ms) { return static_cast<std::uint64_t>(std::llround(ms * 1e6)); }

}  // namespace

std::vector<PlannedPulse> planPulses(const PulsePlan& plan, std::mt19937_64& random) {
    std::vector<double> widths;
    for (const double width : plan.widthsMs) widths.insert(widths.end(), plan.perWidth, width);
    std::shuffle(widths.begin(), widths.end(), random);
    std::uniform_real_distribution<double> gap(plan.gapMinMs, plan.gapMaxMs);
    std::vector<PlannedPulse> pulses;
    std::uint64_t rise = 0;
    for (const double width : widths) {
        pulses.push_back({rise, nanoseconds(width)});
        // The gap is counted from the fall, not the rise: after a 10 ms pulse at 0 and a gap of
        // 200 ms, the next one rises at 210 ms. Pulses therefore never overlap while the gaps are
        // not negative.
        rise += nanoseconds(width) + nanoseconds(gap(random));
    }
    return pulses;
}

}  // namespace bench
