// SPDX-License-Identifier: MIT
// The sampling loop.
#include "watch/sampling.h"

#include <algorithm>

#include "base/clock.h"

namespace watch {

using base::monotonicNs;

LoopResult runSampling(port::StatusRegister& reg, Recorder& recorder, const LoopSettings& settings,
                       LineOutput& out, port::ReadFailureReport& failures, const StopRequest& stop,
                       std::int64_t startNs, PulseTaking* pulses) {
    LoopResult result;
    RunFigures& run = result.figures;
    const std::int64_t period = static_cast<std::int64_t>(settings.periodMs) * 1'000'000;
    const std::optional<std::int64_t> endNs =
        settings.durationNs ? std::optional{startNs + *settings.durationNs} : std::nullopt;
    // How many ticks come between two looks at whether the output's reader is still there.
    const unsigned long ticksPerLook = 1000 / settings.periodMs;
    unsigned long sinceLook = 0;
    std::int64_t next = startNs;
    const auto finish = [&](Ending ending) {
        result.ending = ending;
        // Now, not the last tick's time: a write may have waited for the output since.
        run.elapsedNs = monotonicNs() - startNs;
        return result;
    };
    for (;;) {
        base::sleepUntil(endNs ? std::min(next, *endNs) : next,
                         [&stop] { return stop.requested(); });
        const std::int64_t now = monotonicNs();
        if (stop.requested()) return finish(Ending::Stopped);
        if (endNs && now >= *endNs) return finish(Ending::Limit);
        if (const std::int64_t late = now - next; late > period) {
            ++run.lateTicks;
            if (late > run.latestNs) run.latestNs = late;
        }

        const port::RegisterRead read = reg.read();
        if (read) {
            ++run.samples;
            failures.readWorked();
            std::string line = recorder.sample(now - startNs, *read);
            // Pin 10's pulses counted by interrupt since the last read: one more call a sample.
            if (pulses) line += pulses->afterRead(recorder, now - startNs);
            if (!line.empty() && !out.write(line)) {
                if (out.stuck()) return finish(Ending::Stopped);
                return finish(out.closed() ? Ending::OutputClosed : Ending::OutputFailed);
            }
            if (settings.count && recorder.changes() >= *settings.count) {
                return finish(Ending::Limit);
            }
        } else {
            ++run.failedReads;
            failures.readFailed(reg.describeFailure(read.failure()));
        }
        if (++sinceLook >= ticksPerLook) {
            sinceLook = 0;
            if (out.readerGone()) return finish(Ending::OutputClosed);
        }
        // Ticks missed while the machine stalled are skipped, not made up with a burst of reads.
        next += period;
        if (now - next >= period) next = now + period;
    }
}

}  // namespace watch
