// SPDX-License-Identifier: MIT
// Storing events into a sink that can be full: while it is, what cannot be stored is counted, and
// the first event to find room again follows the overflow's record.
#pragma once

#include <cstdint>
#include <optional>

#include "watch/capture_event.h"
#include "watch/event_sink.h"

namespace watch {

class OverflowStore {
  public:
    explicit OverflowStore(EventSink& sink) : m_sink(sink) {}

    // Stores `event`, or counts it dropped while the sink is full. `value` is the register as the
    // lines stood before it: an overflow's record ends with that state, and the writer takes the
    // record on from it.
    void store(const CaptureEvent& event, std::uint8_t value);
    // The overflow still open (its record not stored), ended at `atNs` with the register at
    // `value`; nothing when the sink is not full.
    std::optional<CaptureEvent> openOverflow(std::int64_t atNs, std::uint8_t value) const;

    unsigned long long overflows() const { return m_overflows; }
    unsigned long long droppedEvents() const { return m_droppedEvents; }
    unsigned long long droppedChanges() const { return m_droppedChanges; }

  private:
    void dropped(const CaptureEvent& event);

    EventSink& m_sink;
    bool m_dropping = false;
    CaptureEvent m_overflow{};  // the overflow in progress: its start, its count
    unsigned long long m_overflows = 0;
    unsigned long long m_droppedEvents = 0;
    unsigned long long m_droppedChanges = 0;
};

}  // namespace watch
