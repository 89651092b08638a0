// SPDX-License-Identifier: MIT
// What the writer sees of the sampling: the sampler on a thread of this process, or the sampling
// a port reader process does, streamed through its pipe into this process's buffer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "watch/capture_event.h"

namespace watch {

// What the sampler measured, complete once it has finished. Plain data: a port reader process
// sends it whole.
struct SamplerFigures {
    unsigned long long samples = 0;      // reads that delivered a register value
    unsigned long long failedReads = 0;  // reads that failed
    unsigned long long changes = 0;      // changes seen, stored or not
    unsigned long long gaps = 0;         // intervals over the threshold, stored or not
    unsigned long long overflows = 0;    // times the buffer was full
    unsigned long long droppedChanges = 0;
    unsigned long long droppedEvents = 0;  // changes, gaps, pulses... not stored
    std::int64_t gapThresholdNs = 0;
    std::int64_t usualIntervalNs = 0;  // the median of the first intervals (fast mode), or 0
    std::int64_t intervalMedianNs = 0;
    std::int64_t intervalP99Ns = 0;
    std::int64_t intervalMaxNs = 0;
    std::int64_t elapsedNs = 0;  // from the start to the sampler's end, on its clock
    bool limitReached = false;   // it ended at --count or --duration, not by a stop request
};

class CaptureSource {
  public:
    virtual ~CaptureSource() = default;

    // The sampling, until a limit or a stop request; on the sampling thread.
    virtual void run() = 0;

    // --- From the other thread -------------------------------------------------------------
    virtual void requestStop() = 0;
    virtual bool finished() const = 0;
    // The threshold is settled once the usual interval is measured (at once but in fast mode,
    // where the sampler measures it first): a record's header, which states it, waits for that.
    virtual bool thresholdSettled() const = 0;
    virtual std::int64_t gapThresholdNs() const = 0;
    virtual std::int64_t usualIntervalNs() const = 0;
    // The time of the latest sample, since the start (0 before the first). The events stored up
    // to then are published when this says so.
    virtual std::int64_t latestSampleNs() const = 0;
    // Once finished(): the figures, the overflow still open at the end (its record has not been
    // stored: the writer adds it after the rest), why Pin 10's count failed, and, when the
    // sampling was lost before its end (its port reader process ended), the line that says how:
    // the figures are then those of what came before.
    virtual const SamplerFigures& figures() const = 0;
    virtual const std::optional<CaptureEvent>& openOverflow() const = 0;
    virtual const std::string& countFailure() const = 0;
    virtual const std::string& lostWhy() const = 0;
};

}  // namespace watch
