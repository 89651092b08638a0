// SPDX-License-Identifier: MIT
// The one line that says what the sampler's thread was given, on every platform.
#include "watch/realtime.h"

namespace watch {

std::string grantedLine(bool realtime, int cpu) {
    if (!realtime && cpu < 0) return {};
    std::string line = "quorin-watch: the sampler runs";
    if (realtime) {
#ifdef _WIN32
        line += " at time-critical priority (THREAD_PRIORITY_TIME_CRITICAL)";
#else
        line += " at real-time priority " + std::to_string(kRealtimePriority) + " (SCHED_FIFO)";
#endif
    }
    if (cpu >= 0) line += std::string{realtime ? "," : ""} + " on CPU " + std::to_string(cpu);
    return line + "\n";
}

}  // namespace watch
