// SPDX-License-Identifier: MIT
// What quorin-watch and its sampling in a port reader process say to each other: the start one
// way; the sampler's events in batches, where it stands, and its figures at the end the other.
// Both sides are the same program, so each message is its structures' bytes as they are.
#pragma once

#include <cstdint>
#include <type_traits>

#include "watch/capture_event.h"
#include "watch/capture_source.h"

namespace watch::stream {

// The watch's one message to the reader: sample from now on, times counted from `startNs` on the
// monotonic clock (the clock both processes read).
struct Start {
    std::int64_t startNs;
};

// Every message from the reader: a header, then `bytes` bytes of its kind's payload.
enum class Kind : std::uint32_t {
    Events = 1,    // CaptureEvents, one after the other
    Progress = 2,  // a Progress: where the sampling stands
    Finished = 3,  // a Finished: the sampling has ended; the reader sends nothing after it
};
struct Header {
    Kind kind;
    std::uint32_t bytes;
};

struct Progress {
    std::int64_t latestNs;
    std::int64_t gapThresholdNs;
    std::int64_t usualIntervalNs;
    std::uint8_t settled;
    std::uint8_t unused[7];
};

struct Finished {
    SamplerFigures figures;
    CaptureEvent openOverflow;  // when `overflowOpen`: the reader's pipe was full at the end
    std::uint8_t overflowOpen;
    std::uint8_t unused[7];
};

static_assert(std::is_trivially_copyable_v<Header> && std::is_trivially_copyable_v<Progress> &&
              std::is_trivially_copyable_v<Finished>);

// The longest message: what a reader of the stream must be able to hold at once.
inline constexpr std::uint32_t kLongestPayload = 64 * 1024;

}  // namespace watch::stream
