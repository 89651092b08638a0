// SPDX-License-Identifier: MIT
// The record's states indexed by time: what a column of the view needs (the state at its start,
// each line's edges inside it) is found without reading the whole record again.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "view/record_events.h"

namespace view {

inline constexpr std::size_t kLaneCount = 5;

// A lane's register bit, in the pin table's order (pins 10, 11, 12, 13, 15).
std::uint8_t laneMask(std::size_t lane);

// A span of the record in which its lines were not all seen.
struct Span {
    RecordEvent::Kind kind = RecordEvent::Kind::Gap;  // Gap, Dropped or Pulses
    std::int64_t fromNs = 0;
    std::int64_t toNs = 0;
    std::uint64_t count = 0;
};

// What a stretch of time [fromNs, toNs) holds.
struct Stretch {
    bool known = false;  // the state just before fromNs is known (`before`)
    std::uint8_t before = 0;
    std::optional<std::uint8_t> after;  // the state at the stretch's end (last state before toNs)
    std::array<std::uint64_t, kLaneCount> edges{};  // changes of each lane inside the stretch
};

// States are kept in chunks of at most kChunkStates, each with its first and last time and the
// edges of each lane inside it, so that a stretch covering whole chunks is summed from those.
// A state takes 5 bytes (its time as an offset from its chunk's first); when the states kept
// would pass `maxBytes`, the oldest chunk is forgotten.
class EventStore : public RecordEventSink {
  public:
    static constexpr std::size_t kChunkStates = 1024;

    explicit EventStore(std::size_t maxBytes = 256u << 20);

    void take(const RecordEvent& event) override;

    bool empty() const { return m_chunks.empty(); }
    // The first state kept and the latest time the record has reached (a state's or a span's).
    std::optional<std::int64_t> firstNs() const;
    std::optional<std::int64_t> lastNs() const;
    // The first time ever recorded, forgotten or not.
    std::optional<std::int64_t> startNs() const { return m_startNs; }
    bool forgotten() const { return m_forgottenStates > 0; }

    // The state at `atNs`: the last one at or before it; nothing before the first one kept.
    std::optional<std::uint8_t> stateAt(std::int64_t atNs) const;
    Stretch stretch(std::int64_t fromNs, std::int64_t toNs) const;
    // The spans that overlap [fromNs, toNs), in time order.
    std::vector<Span> spans(std::int64_t fromNs, std::int64_t toNs) const;

    // The lane's last change at or before `atNs`, and its first change after it.
    std::optional<std::int64_t> edgeAtOrBefore(std::size_t lane, std::int64_t atNs) const;
    std::optional<std::int64_t> edgeAfter(std::size_t lane, std::int64_t atNs) const;

    // Every lane's edges since the record's start, forgotten ones included (counted pulses too).
    const std::array<std::uint64_t, kLaneCount>& edgeCounts() const { return m_edgeCounts; }
    std::uint64_t states() const { return m_states; }
    std::uint64_t droppedChanges() const { return m_dropped; }
    std::uint64_t gaps() const { return m_gaps; }
    std::size_t bytes() const { return m_bytes; }

  private:
    struct Chunk {
        std::int64_t baseNs = 0;
        std::int64_t lastNs = 0;
        std::uint8_t before = 0;  // the state before its first (the first's own in the first chunk)
        std::vector<std::uint32_t> offsets;
        std::vector<std::uint8_t> values;
        std::array<std::uint32_t, kLaneCount> edges{};
        std::int64_t at(std::size_t i) const { return baseNs + offsets[i]; }
        std::uint8_t valueBefore(std::size_t i) const { return i == 0 ? before : values[i - 1]; }
    };
    struct Position {
        std::size_t chunk = 0;
        std::size_t index = 0;
    };

    void addState(std::int64_t atNs, std::uint8_t value);
    void addSpan(const RecordEvent& event);
    void forgetOldest();
    // The first state at or after `atNs` (the end position when there is none).
    Position firstAtOrAfter(std::int64_t atNs) const;
    bool isEnd(Position p) const { return p.chunk == m_chunks.size(); }

    std::size_t m_maxBytes;
    std::size_t m_bytes = 0;
    std::deque<Chunk> m_chunks;
    std::deque<Span> m_spans;
    std::optional<std::int64_t> m_startNs;
    std::int64_t m_latestNs = 0;
    std::uint64_t m_states = 0;
    std::uint64_t m_forgottenStates = 0;
    std::uint64_t m_dropped = 0;
    std::uint64_t m_gaps = 0;
    std::array<std::uint64_t, kLaneCount> m_edgeCounts{};
};

}  // namespace view
