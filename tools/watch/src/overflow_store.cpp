// SPDX-License-Identifier: MIT
// Storing events into a sink that can be full, and counting what it drops.
#include "watch/overflow_store.h"

namespace watch {

void OverflowStore::store(const CaptureEvent& event, std::uint8_t value) {
    if (m_dropping) {
        if (!m_sink.roomForTwo()) {
            dropped(event);
            return;
        }
        m_dropping = false;
        m_overflow.atNs = event.atNs;
        m_overflow.value = value;
        m_sink.push(m_overflow);
    }
    if (m_sink.push(event)) return;
    m_dropping = true;
    ++m_overflows;
    m_overflow = captureEvent(CaptureEvent::Kind::Overflow, 0, event.atNs);
    dropped(event);
}

void OverflowStore::dropped(const CaptureEvent& event) {
    ++m_droppedEvents;
    if (event.kind == CaptureEvent::Kind::Change) {
        ++m_droppedChanges;
        ++m_overflow.count;
    } else if (event.kind == CaptureEvent::Kind::Overflow) {
        // Another buffer's overflow record (a port reader's pipe was full before this one):
        // its changes, counted where they were dropped, are missing from this span too.
        m_overflow.count += event.count;
        if (event.sinceNs < m_overflow.sinceNs) m_overflow.sinceNs = event.sinceNs;
    }
}

std::optional<CaptureEvent> OverflowStore::openOverflow(std::int64_t atNs,
                                                        std::uint8_t value) const {
    if (!m_dropping) return std::nullopt;
    CaptureEvent open = m_overflow;
    open.atNs = atNs;
    open.value = value;
    return open;
}

}  // namespace watch
