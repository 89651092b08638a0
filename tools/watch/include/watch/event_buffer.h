// SPDX-License-Identifier: MIT
// The buffer between the sampler and the writers: one producer, one consumer, no lock; memory
// taken a chunk at a time by the consumer, as the events fill it, up to the size asked for.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>

#include "watch/capture_event.h"
#include "watch/event_sink.h"

namespace watch {

// A chunk's memory: zeroed, its pages committed by the system as they are first written (so a
// chunk made ready ahead costs nothing until events land in it); null when the system refuses.
// Each platform's own file.
void* takeChunkMemory(std::size_t bytes);
void giveBackChunkMemory(void* memory, std::size_t bytes);

struct BufferFigures {
    std::size_t capacityBytes = 0;
    std::uint64_t peakEvents = 0;  // the most events held at once (stored and not yet written)
    std::size_t peakBytes = 0;     // the most memory taken at once, in whole chunks
};

// The producer (the sampler) only stores: `push` copies an event into the current chunk and
// publishes it, or says the buffer is full. Everything else (taking memory, giving it back,
// reading) is the consumer's, on another thread. The consumer keeps chunks ready ahead of the
// producer (`prepare`), so that the producer moves on to the next chunk without waiting or
// allocating; when none is ready, because the consumer has not caught up or the size asked for is
// all taken, the buffer is full and the producer counts what it drops.
class EventBuffer final : public EventSink {
  public:
    static constexpr std::size_t kChunkEvents = 2048;
    static constexpr std::size_t kChunkBytes = kChunkEvents * sizeof(CaptureEvent);  // 48 KiB

    // At most `capacityBytes` (at least two chunks) taken at once. Throws std::bad_alloc when not
    // even the first chunk can be had.
    explicit EventBuffer(std::size_t capacityBytes);
    ~EventBuffer() override;
    EventBuffer(const EventBuffer&) = delete;
    EventBuffer& operator=(const EventBuffer&) = delete;

    // --- The producer's --------------------------------------------------------------------
    // Stores `event`: false when the buffer is full (nothing stored).
    bool push(const CaptureEvent& event) override {
        if (m_writeIndex == kChunkEvents) {
            CaptureEvent* next = slot(m_writeChunk + 1).load(std::memory_order_acquire);
            if (next == nullptr) return false;
            ++m_writeChunk;
            m_writeEvents = next;
            m_writeIndex = 0;
        }
        m_writeEvents[m_writeIndex++] = event;
        m_published.store(++m_pushed, std::memory_order_release);
        return true;
    }
    // Whether two events would be stored now (an overflow's record and the event that found room).
    bool roomForTwo() const override {
        return kChunkEvents - m_writeIndex >= 2 ||
               slot(m_writeChunk + 1).load(std::memory_order_acquire) != nullptr;
    }

    // --- The consumer's --------------------------------------------------------------------
    // Events are numbered from 0 in the order they were pushed.
    std::uint64_t published() const { return m_published.load(std::memory_order_acquire); }
    // The next event not read yet, or null when every published one has been; reading one moves
    // past it, but keeps it (at()) until it is released.
    const CaptureEvent* next();
    std::uint64_t nextToRead() const { return m_readSeq; }
    // An event read and not released yet: `seq` from released() to nextToRead().
    const CaptureEvent& at(std::uint64_t seq) const;
    std::uint64_t released() const { return m_releasedSeq; }
    // The events before `seq` (at most nextToRead()) are needed no more: their chunks go back to
    // being ready ahead, or to the system.
    void release(std::uint64_t seq);
    // Keeps chunks ready ahead of the producer: enough for what it stored since the last call,
    // twice over, and never fewer than a few; within the size asked for.
    void prepare();
    BufferFigures figures() const;

  private:
    // Where the chunk of number `chunk` is found: a ring of pointers beside the chunks, so that a
    // chunk made ready ahead stays untouched (uncommitted) until the producer stores in it.
    std::atomic<CaptureEvent*>& slot(std::uint64_t chunk) const {
        return m_slots[static_cast<std::size_t>(chunk % m_slotCount)];
    }
    CaptureEvent* newChunk();
    void dropChunk(CaptureEvent* chunk);
    void append(CaptureEvent* chunk);
    // Chunks after the producer's current one that it has not reached yet.
    std::size_t chunksAhead() const;

    const std::size_t m_maxChunks;
    const std::size_t m_slotCount;  // more than a chain ever holds: a slot is cleared before reuse
    std::unique_ptr<std::atomic<CaptureEvent*>[]> m_slots;

    // The producer's, on a cache line of their own: the consumer never touches them.
    alignas(64) CaptureEvent* m_writeEvents = nullptr;
    std::uint64_t m_writeChunk = 0;  // the number of the chunk it stores in
    std::size_t m_writeIndex = 0;
    std::uint64_t m_pushed = 0;
    alignas(64) std::atomic<std::uint64_t> m_published{0};

    // The consumer's.
    alignas(64) std::deque<CaptureEvent*> m_chain;  // from the released one to the last made ready
    std::uint64_t m_chainStart = 0;                 // the number of the front chunk
    std::uint64_t m_readSeq = 0;
    std::uint64_t m_releasedSeq = 0;
    std::uint64_t m_seenAtLastPrepare = 0;
    std::size_t m_wantedAhead;
    BufferFigures m_figures;
};

}  // namespace watch
