// SPDX-License-Identifier: MIT
// quorin-watch's sampling loop: one read a period on the monotonic clock's absolute grid, each
// sample handed to the recorder, its lines written at once.
#pragma once

#include <cstdint>
#include <optional>

#include "port/read_failure_report.h"
#include "port/status_register.h"
#include "watch/line_output.h"
#include "watch/pulse_taking.h"
#include "watch/record.h"

namespace watch {

struct LoopSettings {
    unsigned periodMs = 2;
    std::optional<unsigned long> count;      // stop after this many changes
    std::optional<std::int64_t> durationNs;  // stop once this long has passed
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
// told to `failures`. `startNs` is the monotonic time the recorder's times count from. With
// `pulses`, Pin 10's interrupt count is taken after every good read.
LoopResult runSampling(port::StatusRegister& reg, Recorder& recorder, const LoopSettings& settings,
                       LineOutput& out, port::ReadFailureReport& failures, const StopRequest& stop,
                       std::int64_t startNs, PulseTaking* pulses = nullptr);

}  // namespace watch
