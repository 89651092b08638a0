// SPDX-License-Identifier: MIT
// The sampling loop.
#include "watch/sampling.h"

#include <algorithm>
#include <memory>

#include "watch/interval_histogram.h"

namespace watch {
namespace {

constexpr std::int64_t kLookEveryNs = base::kSecondNs;

}  // namespace

LoopResult runSampling(port::StatusRegister& reg, Recorder& recorder, const LoopSettings& settings,
                       LineOutput& out, port::ReadFailureReport& failures, const StopRequest& stop,
                       std::int64_t startNs, PulseTaking* pulses, LoopClock clock) {
    LoopResult result;
    RunFigures& run = result.figures;
    const std::int64_t period = settings.periodNs;
    const bool fast = isFast(period);
    const std::int64_t gapNs = gapThresholdNs(period);
    run.gapThresholdNs = gapNs;
    const std::optional<std::int64_t> endNs =
        settings.durationNs ? std::optional{startNs + *settings.durationNs} : std::nullopt;
    // On the heap: the table is 29 KiB, more than a small thread's stack should hold.
    const auto table = std::make_unique<IntervalHistogram>();
    IntervalHistogram& intervals = *table;
    std::optional<std::int64_t> lastSampleNs;
    std::int64_t nextLook = startNs + kLookEveryNs;
    std::int64_t next = startNs;
    const auto finish = [&](Ending ending) {
        result.ending = ending;
        // Now, not the last tick's time: a write may have waited for the output since.
        run.elapsedNs = clock.now() - startNs;
        run.intervalMedianNs = intervals.quantile(0.5);
        run.intervalP99Ns = intervals.quantile(0.99);
        run.intervalMaxNs = intervals.largest();
        return result;
    };
    // A line written at once; the ending when it could not be.
    const auto write = [&](const std::string& line) -> std::optional<Ending> {
        if (line.empty() || out.write(line)) return std::nullopt;
        if (out.stuck()) return Ending::Stopped;
        return out.closed() ? Ending::OutputClosed : Ending::OutputFailed;
    };
    for (;;) {
        const std::int64_t due = endNs ? std::min(next, *endNs) : next;
        std::int64_t now = 0;
        if (fast) {
            // Watched, not slept for: the next read comes within a clock read of its time.
            do {
                now = clock.now();
            } while (now < due && !stop.requested());
        } else {
            base::sleepUntil(due, [&stop] { return stop.requested(); });
            now = clock.now();
        }
        if (stop.requested()) return finish(Ending::Stopped);
        if (endNs && now >= *endNs) return finish(Ending::Limit);

        const port::RegisterRead read = reg.read();
        if (read) {
            ++run.samples;
            failures.readWorked();
            if (lastSampleNs) {
                const std::int64_t interval = now - *lastSampleNs;
                intervals.add(interval);
                if (interval > gapNs) {
                    ++run.gaps;
                    const std::optional<Ending> failed =
                        write(recorder.gap(*lastSampleNs - startNs, now - startNs));
                    if (failed) return finish(*failed);
                }
            }
            lastSampleNs = now;
            std::string line = recorder.sample(now - startNs, *read);
            // Pin 10's pulses counted by interrupt since the last read: one more call a sample.
            if (pulses) line += pulses->afterRead(recorder, now - startNs);
            if (const std::optional<Ending> failed = write(line)) return finish(*failed);
            if (settings.count && recorder.changes() >= *settings.count) {
                return finish(Ending::Limit);
            }
        } else {
            ++run.failedReads;
            failures.readFailed(reg.describeFailure(read.failure()));
        }
        // By the clock, not by counting ticks: in fast mode a second holds millions of them.
        if (now >= nextLook) {
            nextLook += kLookEveryNs;
            if (now >= nextLook) nextLook = now + kLookEveryNs;
            if (out.readerGone()) return finish(Ending::OutputClosed);
        }
        // Ticks missed while the machine stalled are skipped, not made up with a burst of reads.
        next += period;
        if (now - next >= period) next = now + period;
    }
}

}  // namespace watch
