// SPDX-License-Identifier: MIT
// The sampling loop: a read and a clock read a sample, an event stored for each change.
#include "watch/sampler.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "base/clock.h"
#include "watched_bits.h"

namespace watch {
namespace {

// Reads spent measuring the port's usual interval at most, for a port whose reads fail.
constexpr int kMeasuringTries = 1000;

// The longest one sleep of the system clock lasts: a stop request is looked at after it.
constexpr std::int64_t kLongestSleepNs = 20'000'000;

class SystemClock final : public SamplerClock {
  public:
    std::int64_t now() override { return base::monotonicNs(); }
    void sleepTowards(std::int64_t deadlineNs) override {
        base::sleepTowards(std::min(deadlineNs, base::monotonicNs() + kLongestSleepNs));
    }
};

}  // namespace

SamplerClock& systemClock() {
    static SystemClock clock;
    return clock;
}

Sampler::Sampler(port::StatusRegister& reg, EventSink& sink, SamplerClock& clock,
                 const SamplerSettings& settings, std::int64_t startNs,
                 const volatile std::sig_atomic_t* stopFlag)
    : CaptureSource(stopFlag),
      m_reg(reg),
      m_sink(sink),
      m_store(sink),
      m_clock(clock),
      m_settings(settings),
      m_startNs(startNs),
      m_gapLocal(settings.gapNs.value_or(gapFloorNs(settings.periodNs))),
      m_counting(settings.countPulses) {
    m_gapNs.store(m_gapLocal, std::memory_order_relaxed);
    // From 1 ms up the period is the usual interval: nothing to measure.
    if (!isFast(settings.periodNs)) settle(0);
}

void Sampler::run() {
    // With the system's clock and a register the system's pread reads, both are read in the
    // loop itself: no call through the clock's, the register's and the system calls' interfaces
    // each sample (about 5 % of fast mode's reads).
    const auto systemNow = [] { return base::monotonicNs(); };
    const auto throughInterface = [this](std::uint8_t& value, port::ReadFailure& failure) {
        const port::RegisterRead read = m_reg.read();
        if (!read) {
            failure = read.failure();
            return false;
        }
        value = *read;
        return true;
    };
    if (&m_clock == &systemClock()) {
        if (const std::optional<port::DirectRead> direct = m_reg.directRead()) {
            return sampleWith(
                [how = *direct](std::uint8_t& value, port::ReadFailure& failure) {
                    return port::readDirectly(how, value, failure);
                },
                systemNow);
        }
        return sampleWith(throughInterface, systemNow);
    }
    sampleWith(throughInterface, [this] { return m_clock.now(); });
}

// Each good read; on the loop's path, so it is inlined there, and what is rare is a call.
inline void Sampler::sampled(std::int64_t now, std::uint8_t value) {
    ++m_figures.samples;
    if (m_failing) [[unlikely]]
        readsWorkAgain(now);
    if (!m_sampledOnce) [[unlikely]] {
        m_sampledOnce = true;
        store(captureEvent(CaptureEvent::Kind::State, now, 0, 0, value));
    } else {
        const std::int64_t interval = now - m_lastNs;
        m_intervals.add(interval);
        if (interval > m_gapLocal) [[unlikely]]
            gapBefore(now);
        if (((value ^ m_lastValue) & kWatchedMask) != 0) changed(now, value);
    }
    m_lastValue = value;
    if (m_counting) takePulses(now);
    m_lastNs = now;
    // After the sample's events: whoever sees this time sees them (a trigger's window closes by
    // it).
    m_latestNs.store(now, std::memory_order_release);
}

template <typename Read, typename Now>
void Sampler::sampleWith(Read readRegister, Now clockNow) {
    const std::int64_t period = m_settings.periodNs;
    const bool fast = isFast(period);
    // Without --duration, a time never reached: one comparison a sample either way.
    const std::int64_t endNs = m_settings.durationNs ? m_startNs + *m_settings.durationNs
                                                     : std::numeric_limits<std::int64_t>::max();
    if (fast) measureUsual();
    std::int64_t next = m_startNs;
    for (;;) {
        const std::int64_t due = std::min(next, endNs);
        std::int64_t now = clockNow();
        // Fast mode watches the clock (the next read comes within a clock read of its time);
        // slower periods sleep towards it.
        while (now < due && !stopped()) {
            if (!fast) m_clock.sleepTowards(due);
            now = clockNow();
        }
        if (stopped()) return finish(false, now);
        if (now >= endNs) return finish(true, now);

        std::uint8_t value = 0;
        port::ReadFailure failure;
        if (readRegister(value, failure)) [[likely]] {
            sampled(now - m_startNs, value);
            if (m_settings.count && m_figures.changes >= *m_settings.count) {
                return finish(true, clockNow());  // the run ends after that read
            }
        } else {
            failed(now - m_startNs, failure);
        }
        look(now - m_startNs);
        // Ticks missed while the machine stalled are skipped, not made up with a burst of reads.
        next += period;
        if (now - next >= period) next = now + period;
    }
}

void Sampler::readsWorkAgain(std::int64_t now) {
    m_failing = false;
    store(captureEvent(CaptureEvent::Kind::ReadsWork, now));
}

void Sampler::gapBefore(std::int64_t now) {
    ++m_figures.gaps;
    store(captureEvent(CaptureEvent::Kind::Gap, now, m_lastNs));
}

void Sampler::changed(std::int64_t now, std::uint8_t value) {
    ++m_figures.changes;
    store(captureEvent(CaptureEvent::Kind::Change, now, m_lastNs, 0, value));
}

void Sampler::takePulses(std::int64_t now) {
    // Pin 10's pulses counted by interrupt since the last read: one more call a sample.
    port::PulseCount count = m_reg.takePulseCount();
    if (!count) {
        // A count that failed once cannot be trusted after: what it missed is unknown.
        m_counting = false;
        m_countFailure = count.failure().words;
        store(captureEvent(CaptureEvent::Kind::CountFailed, now));
    } else if (m_firstCount) {
        m_firstCount = false;  // the pulses since the port was claimed, before the first sample
    } else if (*count != 0) {
        const auto pulses = static_cast<std::uint32_t>(std::min<unsigned long>(*count, UINT32_MAX));
        store(captureEvent(CaptureEvent::Kind::Pulses, now, m_lastNs, pulses));
    }
}

void Sampler::failed(std::int64_t now, const port::ReadFailure& failure) {
    ++m_figures.failedReads;
    if (m_failing) return;
    m_failing = true;
    store(captureEvent(CaptureEvent::Kind::ReadFailed, now, 0,
                       static_cast<std::uint32_t>(failure.code), 0,
                       static_cast<std::uint8_t>(failure.kind)));
}

void Sampler::measureUsual() {
    // Back to back: the time a read takes. Bounded, for a port whose reads keep failing.
    std::array<std::int64_t, kIntervalsMeasured> intervals{};
    std::size_t measured = 0;
    std::optional<std::int64_t> last;
    for (int tries = 0; tries < kMeasuringTries && measured < intervals.size() && !stopped();
         ++tries) {
        const std::int64_t now = m_clock.now();
        if (!m_reg.read()) continue;
        if (last) intervals[measured++] = now - *last;
        last = now;
    }
    std::sort(intervals.begin(), intervals.begin() + static_cast<std::ptrdiff_t>(measured));
    const std::int64_t median = measured == 0 ? 0 : intervals[measured / 2];
    // On a grid, the period is the usual interval unless a read takes longer.
    settle(std::max(m_settings.periodNs, median));
}

void Sampler::settle(std::int64_t usualNs) {
    if (m_settled.load(std::memory_order_relaxed)) return;
    m_figures.usualIntervalNs = usualNs;
    // A gap is never the usual interval: the default keeps well above it, and a threshold asked
    // for is raised to twice it at least.
    if (m_settings.gapNs) {
        m_gapLocal = std::max(*m_settings.gapNs, kLeastGapOverUsual * usualNs);
    } else {
        m_gapLocal = std::max(gapFloorNs(m_settings.periodNs), kGapOverUsual * usualNs);
    }
    m_gapNs.store(m_gapLocal, std::memory_order_relaxed);
    m_usualNs.store(usualNs, std::memory_order_relaxed);
    m_settled.store(true, std::memory_order_release);
}

void Sampler::look(std::int64_t now) {
    // Slower periods look after every sample: one may be a second from the next.
    if (isFast(m_settings.periodNs)) {
        if (now < m_nextLookNs) return;
        m_nextLookNs = now + kLookEveryNs;
    }
    m_sink.look({m_lastNs, m_settled.load(std::memory_order_relaxed), m_gapLocal,
                 m_figures.usualIntervalNs});
}

void Sampler::finish(bool limit, std::int64_t now) {
    settle(0);  // stopped before it measured: the threshold asked for, or the floor
    m_figures.limitReached = limit;
    m_figures.gapThresholdNs = m_gapLocal;
    m_figures.elapsedNs = now - m_startNs;
    m_figures.intervalMedianNs = m_intervals.quantile(0.5);
    m_figures.intervalP99Ns = m_intervals.quantile(0.99);
    m_figures.intervalMaxNs = m_intervals.largest();
    m_figures.overflows = m_store.overflows();
    m_figures.droppedEvents = m_store.droppedEvents();
    m_figures.droppedChanges = m_store.droppedChanges();
    m_openOverflow = m_store.openOverflow(m_figures.elapsedNs, m_lastValue);
    m_finished.store(true, std::memory_order_release);
}

}  // namespace watch
