// SPDX-License-Identifier: MIT
// What a record says, before any format puts it in words: the header's facts, one struct a kind of
// line, and the summary's figures. Times are nanoseconds since the run's start.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "port/status_register.h"
#include "watch/line_measures.h"
#include "watch/trigger.h"

namespace watch {

// What the header names.
struct PortHeader {
    std::string program;  // "quorin-watch 1.0.0.1"
    std::string port;     // "LPT1", "/dev/parport1", "base 0xd010"
    std::uint16_t statusPort = 0;
    std::string method;         // the way in: "/dev/port", "ioperm", "/dev/parport1"
    std::int64_t periodNs = 0;  // the period asked for; 0: as fast as the port answers
    port::PulseCounting pin10;  // whether Pin 10's pulses between samples are counted, or why not
    std::int64_t gapThresholdNs = 0;   // an interval longer than this is a gap
    std::int64_t usualIntervalNs = 0;  // the port's usual interval, measured in fast mode
    std::optional<Trigger> trigger = std::nullopt;  // only the windows around its firings
};

// The first sample: the state at start.
struct StateLine {
    std::int64_t atNs = 0;
    std::uint8_t value = 0;
};

// One of the five lines differs from the sample before (at `previousSampleNs`: the edge came
// between the two). `lastedNs`: how long the state before lasted, at least that long when it began
// before what the record saw (the start, an overflow, a trigger's window).
struct ChangeLine {
    std::int64_t atNs = 0;
    std::uint8_t value = 0;
    std::uint8_t changedMask = 0;
    std::int64_t lastedNs = 0;
    bool lastedAtLeast = false;
    std::int64_t previousSampleNs = 0;
};

// No sample from `fromNs` to `toNs`, longer than the threshold: a change inside may be lost.
struct GapLine {
    std::int64_t fromNs = 0;
    std::int64_t toNs = 0;
};

// Pin 10 pulses counted by interrupt between the sample at `previousSampleNs` and the one at
// `atNs`.
struct PulsesLine {
    std::int64_t atNs = 0;
    std::int64_t previousSampleNs = 0;
    unsigned long count = 0;
};

// The buffer was full from `fromNs` to `toNs`: `dropped` changes were not recorded; the register
// read `value` at its end, where the record takes up again.
struct OverflowLine {
    std::int64_t fromNs = 0;
    std::int64_t toNs = 0;
    unsigned long dropped = 0;
    std::uint8_t value = 0;
};

// With --trigger only the windows around its firings are recorded. A window opens at `atNs` with
// the register at that time (`value`), where the record takes up, and closes at `atNs` after its
// last firing's --after; between two windows nothing is recorded.
struct WindowLine {
    bool opens = true;
    std::int64_t atNs = 0;
    std::uint8_t value = 0;     // when it opens
    unsigned long firings = 0;  // when it closes: the triggers that fired in it
};

// The trigger fired: the sample at `atNs` saw the edge on `row`'s line (its level after it:
// `high`). Written just before that sample's change.
struct TriggerLine {
    std::int64_t atNs = 0;
    std::size_t row = 0;  // in the pin table
    Edge edge = Edge::Change;
    bool high = false;
};

// The figures of the whole run, for the summary.
struct RunFigures {
    unsigned long long samples = 0;      // reads that delivered a register value
    unsigned long long failedReads = 0;  // reads that failed (nothing was recorded for them)
    unsigned long long gaps = 0;         // intervals between samples longer than the threshold
    std::int64_t gapThresholdNs = 0;
    std::int64_t usualIntervalNs = 0;
    // The intervals from one sample to the next: the median and 99th percentile within 0.8 %
    // (watch/interval_histogram.h), the largest exact.
    std::int64_t intervalMedianNs = 0;
    std::int64_t intervalP99Ns = 0;
    std::int64_t intervalMaxNs = 0;
    std::int64_t elapsedNs = 0;  // from the start to the sampler's end
    // Changes seen but not recorded: dropped while the buffer was full (in `overflows` spells),
    // or stored but not written when the output stopped taking them.
    unsigned long long changesSeen = 0;
    unsigned long long changesDropped = 0;
    unsigned long long overflows = 0;
    unsigned long long changesWaiting = 0;
    // The buffer between the sampler and the writer: its size, and the most it held at once.
    std::size_t bufferBytes = 0;
    std::size_t bufferPeakBytes = 0;
    bool triggered = false;           // with --trigger
    unsigned long long triggers = 0;  // its firings
};

// The summary: the run's figures, and each line's measurements in the pin table's order.
struct Summary {
    const RunFigures& run;
    unsigned long long changes;  // changes seen: the sampler's count, or those recorded
    const std::array<LineMeasures, 5>& lines;
};

}  // namespace watch
