// SPDX-License-Identifier: MIT
// Keeping only the windows around a trigger's firings.
#include "watch/trigger_filter.h"

#include <algorithm>

#include "watched_bits.h"

namespace watch {

TriggerFilter::TriggerFilter(const Trigger& trigger, EventBuffer& buffer, Recorder& recorder)
    : m_trigger(trigger), m_buffer(buffer), m_recorder(recorder), m_held(buffer.released()) {}

bool TriggerFilter::fires(const CaptureEvent& event) const {
    if (event.kind != CaptureEvent::Kind::Change) return false;
    const PinRow& row = kPinTable[m_trigger.row];
    const bool before = levelHigh(m_value, row);
    const bool after = levelHigh(event.value, row);
    if (before == after) return false;
    return m_trigger.edge == Edge::Change || (m_trigger.edge == Edge::Rise) == after;
}

void TriggerFilter::passOver(std::int64_t untilNs, std::uint64_t endSeq) {
    std::string unwritten;
    while (m_held < endSeq && m_buffer.at(m_held).atNs < untilNs) {
        m_recorder.event(m_buffer.at(m_held++), unwritten, false);
    }
}

void TriggerFilter::close(std::int64_t atNs, std::string& out) {
    m_open = false;
    m_recorder.window(false, atNs, m_inWindow, out);
    if (m_trigger.once) m_done = true;
}

void TriggerFilter::take(const CaptureEvent& event, std::string& out,
                         std::vector<std::size_t>& changeEnds) {
    const std::uint64_t seq = m_buffer.nextToRead() - 1;
    if (m_done) {
        passOver(event.atNs + 1, seq + 1);
        return;
    }
    if (m_open && event.atNs > m_endNs) close(m_endNs, out);
    const bool firing = fires(event);
    if (event.kind == CaptureEvent::Kind::State || event.kind == CaptureEvent::Kind::Change ||
        event.kind == CaptureEvent::Kind::Overflow) {
        m_value = event.value;
    }
    if (m_done) {
        passOver(event.atNs + 1, seq + 1);
        return;
    }
    if (firing) {
        ++m_firings;
        ++m_inWindow;
        if (!m_open) {
            // From `before` ahead of the firing, never into the last window (written already).
            const std::int64_t from = std::max(event.atNs - m_trigger.beforeNs, m_endNs);
            passOver(from, seq);
            m_open = true;
            m_inWindow = 1;
            m_recorder.window(true, from, 0, out);
        }
        m_endNs = event.atNs + m_trigger.afterNs;
    }
    if (!m_open) {
        // Held for a firing to come within `before`; older ones the record takes, unwritten.
        passOver(event.atNs - m_trigger.beforeNs, seq);
        return;
    }
    // In the window: what was held since it opened, then this event, the firing marked first.
    while (m_held <= seq) {
        const CaptureEvent& held = m_buffer.at(m_held++);
        if (m_held == seq + 1 && firing) {
            m_recorder.trigger({held.atNs, m_trigger.row, m_trigger.edge,
                                levelHigh(held.value, kPinTable[m_trigger.row])},
                               out);
        }
        m_recorder.event(held, out, true);
        if (held.kind == CaptureEvent::Kind::Change) changeEnds.push_back(out.size());
    }
}

void TriggerFilter::sampledUpTo(std::int64_t nowNs, std::string& out) {
    if (m_open && nowNs > m_endNs) close(m_endNs, out);
}

void TriggerFilter::finish(std::int64_t endNs, std::string& out) {
    if (m_open) close(std::min(m_endNs, endNs), out);
    passOver(endNs + 1, m_buffer.nextToRead());
}

}  // namespace watch
