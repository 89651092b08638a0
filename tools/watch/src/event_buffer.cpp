// SPDX-License-Identifier: MIT
// The consumer's side of the event buffer: reading, releasing, and chunks made ready ahead.
#include "watch/event_buffer.h"

#include <algorithm>
#include <new>

namespace watch {
namespace {

// Chunks kept ready ahead of the producer at the least: about 1.1 MiB of address space, which
// costs no memory until events land in it, and holds 49,152 events: more than the fastest port
// (some 2.5 million reads a second, each a change) stores between two looks of the writer.
constexpr std::size_t kLeastAhead = 24;

}  // namespace

EventBuffer::EventBuffer(std::size_t capacityBytes)
    : m_maxChunks(std::max<std::size_t>(2, capacityBytes / kChunkBytes)),
      m_slotCount(m_maxChunks + 1),
      m_slots(new std::atomic<CaptureEvent*>[m_slotCount]),
      m_wantedAhead(kLeastAhead) {
    for (std::size_t i = 0; i < m_slotCount; ++i) m_slots[i].store(nullptr);
    m_figures.capacityBytes = m_maxChunks * kChunkBytes;
    CaptureEvent* first = newChunk();
    if (first == nullptr) throw std::bad_alloc();
    m_chain.push_back(first);
    slot(0).store(first);
    m_writeEvents = first;
    prepare();
}

EventBuffer::~EventBuffer() {
    for (CaptureEvent* chunk : m_chain) dropChunk(chunk);
}

CaptureEvent* EventBuffer::newChunk() {
    // Trivial events: the memory is the array, nothing is written to it until events land there.
    return static_cast<CaptureEvent*>(takeChunkMemory(kChunkBytes));
}

void EventBuffer::dropChunk(CaptureEvent* chunk) { giveBackChunkMemory(chunk, kChunkBytes); }

void EventBuffer::append(CaptureEvent* chunk) {
    slot(m_chainStart + m_chain.size()).store(chunk, std::memory_order_release);
    m_chain.push_back(chunk);
}

const CaptureEvent* EventBuffer::next() {
    if (m_readSeq >= published()) return nullptr;
    return &at(m_readSeq++);
}

const CaptureEvent& EventBuffer::at(std::uint64_t seq) const {
    const std::uint64_t offset = seq - m_chainStart * kChunkEvents;
    return m_chain[static_cast<std::size_t>(offset / kChunkEvents)][offset % kChunkEvents];
}

std::size_t EventBuffer::chunksAhead() const {
    const std::uint64_t stored = published();
    // The producer's chunk holds its last event; with none yet, it is the first.
    const std::uint64_t producerChunk = stored == 0 ? 0 : (stored - 1) / kChunkEvents;
    return static_cast<std::size_t>(m_chainStart + m_chain.size() - 1 - producerChunk);
}

void EventBuffer::release(std::uint64_t seq) {
    m_releasedSeq = std::max(m_releasedSeq, std::min(seq, m_readSeq));
    // A chunk goes once every event in it is released and the producer has moved past it: until
    // it stores in the next chunk it still looks for that one's slot.
    while (m_chain.size() > 1 && (m_chainStart + 1) * kChunkEvents <= m_releasedSeq &&
           published() > (m_chainStart + 1) * kChunkEvents) {
        CaptureEvent* done = m_chain.front();
        m_chain.pop_front();
        slot(m_chainStart).store(nullptr, std::memory_order_relaxed);
        ++m_chainStart;
        if (chunksAhead() < m_wantedAhead) {
            append(done);  // written once already: ready again at no cost but the memory it keeps
        } else {
            dropChunk(done);
        }
    }
}

void EventBuffer::prepare() {
    const std::uint64_t stored = published();
    m_figures.peakEvents = std::max(m_figures.peakEvents, stored - m_releasedSeq);
    const std::uint64_t grown = stored - m_seenAtLastPrepare;
    m_seenAtLastPrepare = stored;
    const auto grownChunks = static_cast<std::size_t>((grown + kChunkEvents - 1) / kChunkEvents);
    m_wantedAhead = std::max(kLeastAhead, 2 * grownChunks);
    while (chunksAhead() < m_wantedAhead && m_chain.size() < m_maxChunks) {
        CaptureEvent* chunk = newChunk();
        if (chunk == nullptr) break;  // the system's memory is the limit then: the buffer is full
        append(chunk);
    }
    m_figures.peakBytes = std::max(m_figures.peakBytes, m_chain.size() * kChunkBytes);
}

BufferFigures EventBuffer::figures() const { return m_figures; }

}  // namespace watch
