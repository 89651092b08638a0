// SPDX-License-Identifier: MIT
// What the sampler hands on to the writers: one fixed-size event for each thing worth recording
// (the state at start, a change, a gap, counted pulses, a run of failed reads, a full buffer).
#pragma once

#include <cstdint>
#include <type_traits>

namespace watch {

// Plain bytes: an event is copied into the buffer as it is, and can travel through a pipe from
// one process to another the same way (both sides built from this header).
struct CaptureEvent {
    enum class Kind : std::uint8_t {
        State,        // the first sample: `value` at `atNs`
        Change,       // one of the five lines differs: `value` at `atNs`, the sample before at
                      // `sinceNs`
        Gap,          // no sample from `sinceNs` to `atNs`, longer than the gap threshold
        Pulses,       // `count` Pin 10 pulses counted by interrupt between the sample at `sinceNs`
                      // and the one at `atNs`
        ReadFailed,   // a run of failed reads begins at `atNs`: `detail` is port::ReadFailure's
                      // kind, `count` its code
        ReadsWork,    // the run of failed reads that began before ends at `atNs`
        CountFailed,  // Pin 10's count could not be read at `atNs`: it is sampled only after
        Overflow,     // the buffer was full from `sinceNs` to `atNs`: `count` changes were not
                      // stored; `value` is the register at the end of it
    };

    // No member initialisers: a chunk of events is then made without writing it (its pages stay
    // uncommitted until events land there). captureEvent() makes one with every byte defined.
    std::int64_t atNs;     // since the run's start, on the sampler's clock
    std::int64_t sinceNs;  // as the kind says
    std::uint32_t count;
    Kind kind;
    std::uint8_t value;   // the register byte
    std::uint8_t detail;  // as the kind says
    std::uint8_t unused;
};

static_assert(std::is_trivial_v<CaptureEvent>);

inline CaptureEvent captureEvent(CaptureEvent::Kind kind, std::int64_t atNs,
                                 std::int64_t sinceNs = 0, std::uint32_t count = 0,
                                 std::uint8_t value = 0, std::uint8_t detail = 0) {
    CaptureEvent event{};  // zeroed, the unused byte too
    event.atNs = atNs;
    event.sinceNs = sinceNs;
    event.count = count;
    event.kind = kind;
    event.value = value;
    event.detail = detail;
    return event;
}
static_assert(std::is_standard_layout_v<CaptureEvent>);
static_assert(sizeof(CaptureEvent) == 24,
              "an event's size is part of the stream between processes");

}  // namespace watch
