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
#include "watch/capture_source.h"
#include "watch/event_sink.h"
#include "watch/interval_histogram.h"
#include "watch/options.h"
#include "watch/overflow_store.h"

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

class Sampler final : public CaptureSource {
  public:
    // `stopFlag` (a signal handler's) ends it as requestStop() does; null: only requestStop().
    // Times in the events count from `startNs` on `clock`.
    Sampler(port::StatusRegister& reg, EventSink& sink, SamplerClock& clock,
            const SamplerSettings& settings, std::int64_t startNs,
            const volatile std::sig_atomic_t* stopFlag = nullptr);

    // The loop, until a limit or a stop request; on the sampling thread.
    void run() override;

  private:
    // The loop, with `read` for a read of the register and `now` for the clock's time.
    template <typename Read, typename Now>
    void sampleWith(Read read, Now now);
    void sampled(std::int64_t now, std::uint8_t value);
    // Its rare parts: the first good read after failed ones, a gap, a change, Pin 10's count.
    void readsWorkAgain(std::int64_t now);
    void gapBefore(std::int64_t now);
    void changed(std::int64_t now, std::uint8_t value);
    void takePulses(std::int64_t now);
    void failed(std::int64_t now, const port::ReadFailure& failure);
    void measureUsual();
    void settle(std::int64_t usualNs);
    // Tells the sink where the sampling stands, when it is time to (kLookEveryNs in fast mode).
    void look(std::int64_t now);
    void store(const CaptureEvent& event) { m_store.store(event, m_lastValue); }
    void finish(bool limit, std::int64_t now);

    port::StatusRegister& m_reg;
    EventSink& m_sink;
    OverflowStore m_store;
    SamplerClock& m_clock;
    SamplerSettings m_settings;
    std::int64_t m_startNs;
    IntervalHistogram m_intervals;

    bool m_sampledOnce = false;
    std::int64_t m_lastNs = 0;  // the last good sample, since the start
    std::uint8_t m_lastValue = 0;
    std::int64_t m_gapLocal;  // the threshold, as the loop reads it
    bool m_failing = false;
    bool m_counting;
    bool m_firstCount = true;
    std::int64_t m_nextLookNs = 0;  // since the start
};

}  // namespace watch
