// SPDX-License-Identifier: MIT
// What the view takes from a record, whatever its format: the lines' states with their times, the
// spans in which nothing was seen, Pin 10's pulses counted between two samples, and the end.
#pragma once

#include <cstdint>

namespace view {

// Times are nanoseconds of the record's own clock, never decreasing from one event to the next.
struct RecordEvent {
    enum class Kind {
        State,    // the five lines as `value` (the status register's byte) from `atNs` on
        Gap,      // no sample from `atNs` to `untilNs`: a change inside may not have been seen
        Dropped,  // `count` changes from `atNs` to `untilNs` seen but not recorded (a full buffer)
        Pulses,   // `count` Pin 10 pulses counted by interrupt from `atNs` to `untilNs`
        End,      // the record has reached `atNs`: its lines held their states until then
    };
    Kind kind = Kind::State;
    std::int64_t atNs = 0;
    std::int64_t untilNs = 0;
    std::uint8_t value = 0;
    std::uint64_t count = 0;
};

// Takes the events of a record as they are read.
class RecordEventSink {
  public:
    virtual ~RecordEventSink() = default;
    virtual void take(const RecordEvent& event) = 0;
};

}  // namespace view
