// SPDX-License-Identifier: MIT
// Where the sampler stores its events: the event buffer in this process, or, in a port reader
// process, the pipe to the watch.
#pragma once

#include <cstdint>

#include "watch/capture_event.h"

namespace watch {

// Where the sampling stands: its latest sample and the gap threshold it settled.
struct SamplerProgress {
    std::int64_t latestNs = 0;  // the latest sample, since the start (0 before the first)
    bool settled = false;       // the threshold is settled (fast mode measures first)
    std::int64_t gapThresholdNs = 0;
    std::int64_t usualIntervalNs = 0;
};

class EventSink {
  public:
    virtual ~EventSink() = default;
    // Stores `event`: false when the sink is full (nothing stored).
    virtual bool push(const CaptureEvent& event) = 0;
    // Whether two events would be stored now (an overflow's record and the event that found room).
    virtual bool roomForTwo() const = 0;
    // Told where the sampling stands after a sample (in fast mode at most once every
    // kLookEveryNs): a sink that sends its events on sends what it holds.
    virtual void look(const SamplerProgress&) {}
};

// How often fast mode tells its sink where it stands: what an event may wait there before it is
// sent on, against a system call's cost for every look.
inline constexpr std::int64_t kLookEveryNs = 5'000'000;

}  // namespace watch
