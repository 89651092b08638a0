// SPDX-License-Identifier: MIT
// What quorin-watch prints: the header, one line for the state at start and one for every change
// of the five lines, and the summary, in text, CSV, JSON Lines or VCD.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "port/status_register.h"
#include "watch/options.h"
#include "watch/vcd_record.h"

namespace watch {

// What the header names.
struct PortHeader {
    std::string program;  // "quorin-watch 1.0.0.1"
    std::string port;     // "LPT1", "/dev/parport1", "base 0xd010"
    std::uint16_t statusPort = 0;
    std::string method;         // the way in: "/dev/port", "ioperm", "/dev/parport1"
    std::int64_t periodNs = 0;  // the period asked for; 0: as fast as the port answers
    port::PulseCounting pin10;  // whether Pin 10's pulses between samples are counted, or why not
};

// The figures of the whole run, for the summary.
struct RunFigures {
    unsigned long long samples = 0;      // reads that delivered a register value
    unsigned long long failedReads = 0;  // reads that failed (nothing was recorded for them)
    unsigned long long gaps = 0;         // intervals between samples longer than the threshold
    std::int64_t gapThresholdNs = 0;
    // The intervals from one sample to the next: the median and 99th percentile within 0.8 %
    // (watch/interval_histogram.h), the largest exact.
    std::int64_t intervalMedianNs = 0;
    std::int64_t intervalP99Ns = 0;
    std::int64_t intervalMaxNs = 0;
    std::int64_t elapsedNs = 0;  // from the first sample to the end
};

// "2026-03-01T14:03:12.123456+01:00": local time, microseconds, the zone's offset.
std::string isoTime(std::int64_t realtimeNs);

// Tracks the five lines and writes the lines for them. Times are nanoseconds since the start on
// the monotonic clock; `startRealtimeNs` is the wall clock at that start, so that a stamp is the
// start's wall time plus the elapsed time (one clock read a sample).
class Recorder {
  public:
    // `periodNs`: the sampling period asked for, which sets the length of a VCD tick.
    Recorder(Format format, bool levels, std::int64_t startRealtimeNs,
             std::int64_t periodNs = kDefaultPeriodNs);

    // The lines that come before the first sample. For CSV the column row (the port, the way in
    // and the period are `note()` then, so that the output stays one table); for VCD the
    // definitions (which wires the VCD declares depends on the port's Pin 10).
    std::string header(const PortHeader& port);
    // Lines for CSV's standard error: the header's description; empty for the other formats.
    std::string note(const PortHeader& port) const;

    // The line for a sample: the state at start for the first, a change line when one of the five
    // lines differs from the last sample, otherwise empty (bits 0 to 2 are not watched). A change
    // line names the previous sample's time too: the edge came between the two.
    std::string sample(std::int64_t atNs, std::uint8_t value);

    // The line for an interval between two samples long enough that a change inside it may have
    // gone unseen (the sampling loop decides which are); written before the later sample's line.
    std::string gap(std::int64_t fromNs, std::int64_t toNs);
    // Pin 10 pulses counted by interrupt between the previous sample and the one at `atNs`.
    std::string pulses(std::int64_t atNs, unsigned long count);

    // The summary: for text, JSON Lines and VCD (a comment after the last time stamp) on the
    // output, for CSV on standard error.
    std::string summary(const RunFigures& run) const;

    unsigned long long changes() const { return m_changes; }
    bool started() const { return m_started; }

  private:
    struct LineStats {
        unsigned long long changes = 0;
        std::optional<std::int64_t> lastChangeNs;
        std::optional<std::int64_t> shortestHighNs;  // complete spells at the high level
        std::optional<std::int64_t> shortestLowNs;
    };

    std::string changeLine(std::int64_t atNs, std::uint8_t value, std::uint8_t changedMask,
                           std::optional<std::int64_t> previousNs, bool previousSinceStart,
                           std::int64_t previousSampleNs);
    WireValues wires(std::uint8_t value) const;

    Format m_format;
    bool m_levels;
    std::int64_t m_startRealtimeNs;
    bool m_started = false;
    std::uint8_t m_last = 0;
    std::int64_t m_lastSampleNs = 0;
    std::int64_t m_sampleBeforeLastNs = 0;  // where counted pulses' window begins
    std::int64_t m_lastChangeNs = 0;
    bool m_changedOnce = false;
    unsigned long long m_changes = 0;
    std::array<LineStats, 5> m_lines{};
    VcdWriter m_vcd;
};

}  // namespace watch
