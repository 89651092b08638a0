// SPDX-License-Identifier: MIT
// Following the five lines through the sampler's events.
#include "watch/record_state.h"

#include "watched_bits.h"

namespace watch {

RecordLine RecordState::take(const CaptureEvent& event) {
    switch (event.kind) {
        case CaptureEvent::Kind::State:
            m_started = true;
            m_value = event.value;
            m_lastChangeNs = event.atNs;
            return StateLine{event.atNs, event.value};
        case CaptureEvent::Kind::Change: {
            const auto changed = static_cast<std::uint8_t>((event.value ^ m_value) & kWatchedMask);
            if (changed == 0) {
                m_value = event.value;
                return {};
            }
            return change(event.atNs, event.value, changed, event.sinceNs);
        }
        case CaptureEvent::Kind::Gap:
            return GapLine{event.sinceNs, event.atNs};
        case CaptureEvent::Kind::Pulses:
            return PulsesLine{event.atNs, event.sinceNs, event.count};
        case CaptureEvent::Kind::Overflow:
            // The record takes up from the state at its end, as from the start: a spell that
            // began inside it has no known beginning.
            m_value = event.value;
            m_lastChangeNs = event.atNs;
            m_changedSince = false;
            for (LineMeasures& line : m_lines) line.lastChangeNs.reset();
            return OverflowLine{event.sinceNs, event.atNs, event.count, event.value};
        default:
            return {};
    }
}

ChangeLine RecordState::change(std::int64_t atNs, std::uint8_t value, std::uint8_t changed,
                               std::int64_t previousSampleNs) {
    for (std::size_t i = 0; i < kPinTable.size(); ++i) {
        const PinRow& row = kPinTable[i];
        if ((changed & row.mask) == 0) continue;
        LineMeasures& line = m_lines[i];
        // A spell is whole only between two changes seen: the first began before the start.
        if (line.lastChangeNs) {
            (levelHigh(m_value, row) ? line.high : line.low).add(atNs - *line.lastChangeNs);
        }
        line.lastChangeNs = atNs;
        ++line.changes;
    }
    const ChangeLine line{
        atNs, value, changed, atNs - m_lastChangeNs, !m_changedSince, previousSampleNs};
    m_changedSince = true;
    m_value = value;
    m_lastChangeNs = atNs;
    ++m_changes;
    return line;
}

}  // namespace watch
