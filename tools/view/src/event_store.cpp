// SPDX-License-Identifier: MIT
// The time-indexed store of a record's states and spans.
#include "view/event_store.h"

#include <algorithm>
#include <limits>

#include "pin_table.h"

namespace view {
namespace {

// A state's cost in the store: its offset and its byte.
constexpr std::size_t kStateBytes = sizeof(std::uint32_t) + sizeof(std::uint8_t);
constexpr std::int64_t kLargestOffset = std::numeric_limits<std::uint32_t>::max();

}  // namespace

std::uint8_t laneMask(std::size_t lane) { return static_cast<std::uint8_t>(kPinTable[lane].mask); }

EventStore::EventStore(std::size_t maxBytes)
    // Never less than two chunks, so that forgetting one still leaves the newest states.
    : m_maxBytes(std::max(maxBytes, 2 * kChunkStates * kStateBytes)) {}

void EventStore::take(const RecordEvent& event) {
    switch (event.kind) {
        case RecordEvent::Kind::State:
            addState(event.atNs, event.value);
            return;
        case RecordEvent::Kind::End:
            // The time reached, not a span: the lanes are drawn to it.
            if (m_startNs) m_latestNs = std::max(m_latestNs, event.atNs);
            return;
        case RecordEvent::Kind::Gap:
        case RecordEvent::Kind::Dropped:
        case RecordEvent::Kind::Pulses:
            addSpan(event);
            return;
    }
}

void EventStore::addState(std::int64_t atNs, std::uint8_t value) {
    // The reader keeps times in order; a state before the last one is taken as at the last one.
    if (!m_chunks.empty()) atNs = std::max(atNs, m_chunks.back().lastNs);
    if (!m_startNs) m_startNs = atNs;
    m_latestNs = std::max(m_latestNs, atNs);
    if (m_chunks.empty() || m_chunks.back().values.size() == kChunkStates ||
        atNs - m_chunks.back().baseNs > kLargestOffset) {
        Chunk chunk;
        chunk.baseNs = atNs;
        chunk.before = m_chunks.empty() ? value : m_chunks.back().values.back();
        chunk.offsets.reserve(kChunkStates);
        chunk.values.reserve(kChunkStates);
        m_chunks.push_back(std::move(chunk));
        m_bytes += sizeof(Chunk) + kChunkStates * kStateBytes;
    }
    Chunk& chunk = m_chunks.back();
    const std::uint8_t previous = chunk.values.empty() ? chunk.before : chunk.values.back();
    for (std::size_t lane = 0; lane < kLaneCount; ++lane) {
        if (((previous ^ value) & laneMask(lane)) != 0) {
            ++chunk.edges[lane];
            ++m_edgeCounts[lane];
        }
    }
    chunk.offsets.push_back(static_cast<std::uint32_t>(atNs - chunk.baseNs));
    chunk.values.push_back(value);
    chunk.lastNs = atNs;
    ++m_states;
    while (m_bytes > m_maxBytes && m_chunks.size() > 1) forgetOldest();
}

void EventStore::addSpan(const RecordEvent& event) {
    Span span{event.kind, event.atNs, std::max(event.atNs, event.untilNs), event.count};
    if (!m_spans.empty()) {
        span.fromNs = std::max(span.fromNs, m_spans.back().fromNs);
        span.toNs = std::max(span.toNs, span.fromNs);
    }
    if (span.kind == RecordEvent::Kind::Gap) ++m_gaps;
    if (span.kind == RecordEvent::Kind::Dropped) m_dropped += span.count;
    if (span.kind == RecordEvent::Kind::Pulses) m_edgeCounts[0] += 2 * span.count;
    if (!m_startNs) m_startNs = span.fromNs;
    m_latestNs = std::max(m_latestNs, span.toNs);
    m_spans.push_back(span);
    m_bytes += sizeof(Span);
    while (m_bytes > m_maxBytes && m_chunks.size() > 1) forgetOldest();
}

void EventStore::forgetOldest() {
    m_forgottenStates += m_chunks.front().values.size();
    m_chunks.pop_front();
    m_bytes -= sizeof(Chunk) + kChunkStates * kStateBytes;
    const std::int64_t keptFrom = m_chunks.front().baseNs;
    while (!m_spans.empty() && m_spans.front().toNs < keptFrom) {
        m_spans.pop_front();
        m_bytes -= sizeof(Span);
    }
}

std::optional<std::int64_t> EventStore::firstNs() const {
    if (m_chunks.empty()) return std::nullopt;
    return m_chunks.front().baseNs;
}

std::optional<std::int64_t> EventStore::lastNs() const {
    if (!m_startNs) return std::nullopt;
    return m_latestNs;
}

EventStore::Position EventStore::firstAtOrAfter(std::int64_t atNs) const {
    // The first chunk whose last state is at or after the time holds it.
    const auto chunk = std::partition_point(m_chunks.begin(), m_chunks.end(),
                                            [&](const Chunk& c) { return c.lastNs < atNs; });
    if (chunk == m_chunks.end()) return {m_chunks.size(), 0};
    const std::int64_t offset = atNs - chunk->baseNs;
    std::size_t index = 0;
    if (offset > 0) {
        index = static_cast<std::size_t>(
            std::partition_point(chunk->offsets.begin(), chunk->offsets.end(),
                                 [&](std::uint32_t o) { return o < offset; }) -
            chunk->offsets.begin());
    }
    return {static_cast<std::size_t>(chunk - m_chunks.begin()), index};
}

std::optional<std::uint8_t> EventStore::stateAt(std::int64_t atNs) const {
    if (m_chunks.empty() || atNs < m_chunks.front().baseNs) return std::nullopt;
    // The last state at or before the time: the one before the first after it.
    Position p = firstAtOrAfter(atNs + 1);
    if (isEnd(p)) return m_chunks.back().values.back();
    return m_chunks[p.chunk].valueBefore(p.index);
}

Stretch EventStore::stretch(std::int64_t fromNs, std::int64_t toNs) const {
    Stretch result;
    if (m_chunks.empty()) return result;
    Position p = firstAtOrAfter(fromNs);
    result.known = fromNs > m_chunks.front().baseNs;
    if (result.known) {
        result.before =
            isEnd(p) ? m_chunks.back().values.back() : m_chunks[p.chunk].valueBefore(p.index);
        result.after = result.before;
    }
    while (!isEnd(p)) {
        const Chunk& chunk = m_chunks[p.chunk];
        if (p.index == 0 && chunk.lastNs < toNs && !(p.chunk == 0 && !result.known)) {
            // A whole chunk inside the stretch: its sums.
            for (std::size_t lane = 0; lane < kLaneCount; ++lane)
                result.edges[lane] += chunk.edges[lane];
            result.after = chunk.values.back();
            ++p.chunk;
            continue;
        }
        if (chunk.at(p.index) >= toNs) break;
        // The first state ever is no edge: nothing was known before it.
        if (p.chunk != 0 || p.index != 0) {
            const std::uint8_t change =
                static_cast<std::uint8_t>(chunk.valueBefore(p.index) ^ chunk.values[p.index]);
            for (std::size_t lane = 0; lane < kLaneCount; ++lane) {
                if ((change & laneMask(lane)) != 0) ++result.edges[lane];
            }
        }
        result.after = chunk.values[p.index];
        if (++p.index == chunk.values.size()) p = {p.chunk + 1, 0};
    }
    // Pulses counted by interrupt are Pin 10's edges at the sample that counted them (the span's
    // end), which may be this stretch's first instant: spans ending there are asked for too.
    for (const Span& span : spans(fromNs - 1, toNs)) {
        if (span.kind == RecordEvent::Kind::Pulses && span.toNs >= fromNs && span.toNs < toNs)
            result.edges[0] += 2 * span.count;
    }
    return result;
}

std::vector<Span> EventStore::spans(std::int64_t fromNs, std::int64_t toNs) const {
    std::vector<Span> found;
    // Spans come in time order and their ends never decrease: the first that ends at or after
    // the stretch's start is where the overlapping ones begin.
    auto it = std::partition_point(m_spans.begin(), m_spans.end(),
                                   [&](const Span& s) { return s.toNs < fromNs; });
    for (; it != m_spans.end() && it->fromNs < toNs; ++it) {
        // A span of no length (pulses at one sample) overlaps where it stands.
        if (it->toNs > fromNs || it->fromNs == it->toNs) found.push_back(*it);
    }
    return found;
}

std::optional<std::int64_t> EventStore::edgeAtOrBefore(std::size_t lane, std::int64_t atNs) const {
    if (m_chunks.empty()) return std::nullopt;
    Position p = firstAtOrAfter(atNs + 1);
    const std::uint8_t mask = laneMask(lane);
    // Back from the last state at or before the time; chunks without an edge of the lane are
    // passed over whole.
    std::size_t chunkIndex = isEnd(p) ? m_chunks.size() - 1 : p.chunk;
    std::size_t index = isEnd(p) ? m_chunks.back().values.size() : p.index;
    for (;;) {
        const Chunk& chunk = m_chunks[chunkIndex];
        if (chunk.edges[lane] != 0) {
            while (index > 0) {
                --index;
                if (((chunk.valueBefore(index) ^ chunk.values[index]) & mask) != 0)
                    return chunk.at(index);
            }
        }
        if (chunkIndex == 0) return std::nullopt;
        --chunkIndex;
        index = m_chunks[chunkIndex].values.size();
    }
}

std::optional<std::int64_t> EventStore::edgeAfter(std::size_t lane, std::int64_t atNs) const {
    Position p = firstAtOrAfter(atNs + 1);
    const std::uint8_t mask = laneMask(lane);
    while (!isEnd(p)) {
        const Chunk& chunk = m_chunks[p.chunk];
        if (chunk.edges[lane] != 0) {
            for (std::size_t i = p.index; i < chunk.values.size(); ++i) {
                if ((p.chunk != 0 || i != 0) &&
                    ((chunk.valueBefore(i) ^ chunk.values[i]) & mask) != 0)
                    return chunk.at(i);
            }
        }
        p = {p.chunk + 1, 0};
    }
    return std::nullopt;
}

}  // namespace view
