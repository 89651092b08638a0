// SPDX-License-Identifier: MIT
// What the writer sees of the sampling: the sampler on a thread of this process, or the sampling
// a port reader process does, streamed through its pipe into this process's buffer.
#pragma once

#include <atomic>
#include <csignal>
#include <cstdint>
#include <optional>
#include <string>

#include "watch/capture_event.h"

namespace watch {

// What the sampler measured, complete once it has finished. Plain data: a port reader process
// sends it whole.
struct SamplerFigures {
    unsigned long long samples = 0;      // reads that delivered a register value
    unsigned long long failedReads = 0;  // reads that failed
    unsigned long long changes = 0;      // changes seen, stored or not
    unsigned long long gaps = 0;         // intervals over the threshold, stored or not
    unsigned long long overflows = 0;    // times the buffer was full
    unsigned long long droppedChanges = 0;
    unsigned long long droppedEvents = 0;  // changes, gaps, pulses... not stored
    std::int64_t gapThresholdNs = 0;
    std::int64_t usualIntervalNs = 0;  // the median of the first intervals (fast mode), or 0
    std::int64_t intervalMedianNs = 0;
    std::int64_t intervalP99Ns = 0;
    std::int64_t intervalMaxNs = 0;
    std::int64_t elapsedNs = 0;  // from the start to the sampler's end, on its clock
    bool limitReached = false;   // it ended at --count or --duration, not by a stop request
};

// The sampling's state, as the sampling thread publishes it to the writer's: the sampler and the
// port reader's stream each keep it the same way.
class CaptureSource {
  public:
    virtual ~CaptureSource() = default;

    // The sampling, until a limit or a stop request; on the sampling thread.
    virtual void run() = 0;

    // --- From the other thread -------------------------------------------------------------
    void requestStop() { m_stopAsked.store(true, std::memory_order_relaxed); }
    bool finished() const { return m_finished.load(std::memory_order_acquire); }
    // The threshold is settled once the usual interval is measured (at once but in fast mode,
    // where the sampler measures it first): a record's header, which states it, waits for that.
    bool thresholdSettled() const { return m_settled.load(std::memory_order_acquire); }
    std::int64_t gapThresholdNs() const { return m_gapNs.load(std::memory_order_acquire); }
    std::int64_t usualIntervalNs() const { return m_usualNs.load(std::memory_order_acquire); }
    // The time of the latest sample, since the start (0 before the first). The events stored up
    // to then are published when this says so.
    std::int64_t latestSampleNs() const { return m_latestNs.load(std::memory_order_acquire); }
    // Once finished(): the figures, the overflow still open at the end (its record has not been
    // stored: the writer adds it after the rest), why Pin 10's count failed, and, when the
    // sampling was lost before its end (its port reader process ended), the line that says how:
    // the figures are then those of what came before.
    const SamplerFigures& figures() const { return m_figures; }
    const std::optional<CaptureEvent>& openOverflow() const { return m_openOverflow; }
    const std::string& countFailure() const { return m_countFailure; }
    const std::string& lostWhy() const { return m_lostWhy; }

  protected:
    // `stopFlag`, when given, is a stop request too (a signal handler's).
    explicit CaptureSource(const volatile std::sig_atomic_t* stopFlag) : m_stopFlag(stopFlag) {}
    bool stopped() const {
        return m_stopAsked.load(std::memory_order_relaxed) ||
               (m_stopFlag != nullptr && *m_stopFlag != 0);
    }

    const volatile std::sig_atomic_t* m_stopFlag;
    SamplerFigures m_figures;
    std::optional<CaptureEvent> m_openOverflow;
    std::string m_countFailure;
    std::string m_lostWhy;

    // What the other thread reads while the sampling runs, from a cache line of their own.
    alignas(64) std::atomic<bool> m_stopAsked{false};
    std::atomic<bool> m_finished{false};
    std::atomic<bool> m_settled{false};
    std::atomic<std::int64_t> m_gapNs{0};
    std::atomic<std::int64_t> m_usualNs{0};
    std::atomic<std::int64_t> m_latestNs{0};
};

}  // namespace watch
