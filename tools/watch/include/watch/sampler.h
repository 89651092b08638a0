// SPDX-License-Identifier: MIT
// The sampling loop, on a thread of its own: reads the register and the clock, stores what
// changed into the event buffer, and nothing else; what it had to drop it counts.
#pragma once

#include <array>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <optional>
#include <string>

#include "port/status_register.h"
#include "watch/event_buffer.h"
#include "watch/interval_histogram.h"
#include "watch/options.h"

namespace watch {

// The clock the sampler keeps time by (nanoseconds; its own zero), and its wait for a time on
// it: the system's monotonic clock, or a test's.
class SamplerClock {
  public:
    virtual ~SamplerClock() = default;
    virtual std::int64_t now() = 0;
    // Waits towards `deadlineNs`; it may return before (the sampler then looks whether it is
    // asked to stop, and waits again).
    virtual void sleepTowards(std::int64_t deadlineNs) = 0;
};
// The monotonic clock; a sleep on it lasts at most 20 ms at a time, so that a stop request is
// seen that soon however long the period.
SamplerClock& systemClock();

// An interval between two samples longer than the threshold is a gap. The threshold asked for by
// default: 4 periods, and at least 50 us (a busy machine's scheduler takes the CPU away for tens
// of microseconds now and then); in fast mode at least 4 of the port's usual intervals too,
// measured by reads back to back before the first sample, so that a port slower than that floor
// (one read under Wine takes some 40 us) is never a gap at every read.
inline constexpr std::int64_t kShortestGapNs = 50'000;
inline std::int64_t gapFloorNs(std::int64_t periodNs) {
    return periodNs > kShortestGapNs / 4 ? 4 * periodNs : kShortestGapNs;
}
// The intervals that measure the port's usual one.
inline constexpr std::size_t kIntervalsMeasured = 64;
// How many usual intervals the default threshold keeps above, and the least a threshold asked
// for (--gap) is raised to.
inline constexpr std::int64_t kGapOverUsual = 4;
inline constexpr std::int64_t kLeastGapOverUsual = 2;
// What a threshold promises: a pulse at least this long is either recorded or inside a recorded
// gap. Each sample is stamped with the clock read just before its read, so an edge can come up to
// a read's time after its stamp: the usual interval is added to the threshold for it.
inline std::int64_t pulseGuaranteeNs(std::int64_t gapNs, std::int64_t usualNs) {
    return gapNs + usualNs;
}

struct SamplerSettings {
    std::int64_t periodNs = kDefaultPeriodNs;  // 0: read back to back
    std::optional<unsigned long> count;        // stop after this many changes
    std::optional<std::int64_t> durationNs;    // stop once this long has passed
    std::optional<std::int64_t> gapNs;         // --gap; the default above without it
    bool countPulses = false;                  // take Pin 10's count after each good read
};

// What the sampler measured, complete once it has finished.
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

class Sampler {
  public:
    // `stopFlag` (a signal handler's) ends it as requestStop() does; null: only requestStop().
    // Times in the events count from `startNs` on `clock`.
    Sampler(port::StatusRegister& reg, EventBuffer& buffer, SamplerClock& clock,
            const SamplerSettings& settings, std::int64_t startNs,
            const volatile std::sig_atomic_t* stopFlag = nullptr);

    // The loop, until a limit or a stop request; on the sampling thread.
    void run();

    // --- From the other thread -------------------------------------------------------------
    void requestStop() { m_stopAsked.store(true, std::memory_order_relaxed); }
    bool finished() const { return m_finished.load(std::memory_order_acquire); }
    // The threshold is settled once the usual interval is measured (at once but in fast mode,
    // where the sampler measures it first): a record's header, which states it, waits for that.
    bool thresholdSettled() const { return m_settled.load(std::memory_order_acquire); }
    std::int64_t gapThresholdNs() const { return m_gapNs.load(std::memory_order_acquire); }
    std::int64_t usualIntervalNs() const { return m_usualNs.load(std::memory_order_acquire); }
    // The time of the latest sample, since the start (0 before the first). The events it stored
    // up to then are published when this says so.
    std::int64_t latestSampleNs() const { return m_latestNs.load(std::memory_order_acquire); }
    // Once finished(): the figures, the overflow still open at the end (its record has not been
    // stored: the writer adds it after the rest), and why Pin 10's count failed.
    const SamplerFigures& figures() const { return m_figures; }
    const std::optional<CaptureEvent>& openOverflow() const { return m_openOverflow; }
    const std::string& countFailure() const { return m_countFailure; }

  private:
    bool stopped() const {
        return m_stopAsked.load(std::memory_order_relaxed) ||
               (m_stopFlag != nullptr && *m_stopFlag != 0);
    }
    void sampled(std::int64_t now, std::uint8_t value);
    void failed(std::int64_t now, const port::ReadFailure& failure);
    void measureUsual();
    void settle(std::int64_t usualNs);
    // Stores `event`, or counts it dropped while the buffer is full; the first to find room again
    // is preceded by the overflow's record.
    void store(const CaptureEvent& event);
    void dropped(const CaptureEvent& event);
    void finish(bool limit, std::int64_t now);

    port::StatusRegister& m_reg;
    EventBuffer& m_buffer;
    SamplerClock& m_clock;
    SamplerSettings m_settings;
    std::int64_t m_startNs;
    const volatile std::sig_atomic_t* m_stopFlag;
    SamplerFigures m_figures;
    IntervalHistogram m_intervals;

    bool m_sampledOnce = false;
    std::int64_t m_lastNs = 0;  // the last good sample, since the start
    std::uint8_t m_lastValue = 0;
    std::int64_t m_gapLocal;  // the threshold, as the loop reads it
    bool m_failing = false;
    bool m_counting;
    bool m_firstCount = true;

    bool m_dropping = false;
    CaptureEvent m_overflow{};  // the overflow in progress: its start, its count

    std::optional<CaptureEvent> m_openOverflow;
    std::string m_countFailure;

    alignas(64) std::atomic<bool> m_stopAsked{false};
    std::atomic<bool> m_finished{false};
    std::atomic<bool> m_settled{false};
    std::atomic<std::int64_t> m_gapNs{0};
    std::atomic<std::int64_t> m_usualNs{0};
    std::atomic<std::int64_t> m_latestNs{0};
};

}  // namespace watch
