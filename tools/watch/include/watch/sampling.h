// SPDX-License-Identifier: MIT
// quorin-watch's sampling loop: one read a period on the monotonic clock's absolute grid (slept
// for from 1 ms up, watched for below), each sample handed to the recorder, its lines written at
// once, every interval between samples counted and the long ones recorded as gaps.
#pragma once

#include <cstdint>
#include <optional>

#include "base/clock.h"
#include "port/read_failure_report.h"
#include "port/status_register.h"
#include "watch/line_output.h"
#include "watch/options.h"
#include "watch/pulse_taking.h"
#include "watch/record.h"

namespace watch {

struct LoopSettings {
    std::int64_t periodNs = kDefaultPeriodNs;  // 0: read back to back
    std::optional<unsigned long> count;        // stop after this many changes
    std::optional<std::int64_t> durationNs;    // stop once this long has passed
};

// An interval between two samples longer than this is a gap: 4 periods, and at least 50 us (a
// busy machine's scheduler takes the CPU away for tens of microseconds now and then).
inline constexpr std::int64_t kShortestGapNs = 50'000;
inline std::int64_t gapThresholdNs(std::int64_t periodNs) {
    return periodNs > kShortestGapNs / 4 ? 4 * periodNs : kShortestGapNs;
}

// The clock the loop keeps time by: the monotonic one, or a test's. Fast mode reads it and does
// not sleep, so a test's clock alone runs a fast loop; from 1 ms up the loop sleeps on the real
// monotonic clock whatever this says.
struct LoopClock {
    std::int64_t (*now)() = base::monotonicNs;
};

enum class Ending {
    Limit,         // --count or --duration was reached
    Stopped,       // a stop request came (out.stuck(): while a line waited for the output)
    OutputClosed,  // the output's reader went away
    OutputFailed,  // writing failed otherwise
};

struct LoopResult {
    RunFigures figures;
    Ending ending = Ending::Stopped;
};

// Runs until a limit, a stop request (its handler sets the flag; the sleep is not restarted), or
// the output closing. The run ends at its duration, the last wait cut short to that time; its
// elapsed time is read off the clock when it ends. A failed read is not recorded; every read is
// told to `failures`. `startNs` is the monotonic time the recorder's times count from. Whether
// the output's reader went away is looked at once a second. With `pulses`, Pin 10's interrupt
// count is taken after every good read.
LoopResult runSampling(port::StatusRegister& reg, Recorder& recorder, const LoopSettings& settings,
                       LineOutput& out, port::ReadFailureReport& failures, const StopRequest& stop,
                       std::int64_t startNs, PulseTaking* pulses = nullptr, LoopClock clock = {});

}  // namespace watch
