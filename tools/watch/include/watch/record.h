// SPDX-License-Identifier: MIT
// What quorin-watch prints: the header, one line for the state at start and one for every change
// of the five lines, gaps, counted pulses, overflows and a trigger's windows, and the summary, in
// the format asked for (watch/record_writer.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "watch/capture_event.h"
#include "watch/options.h"
#include "watch/record_lines.h"
#include "watch/record_state.h"
#include "watch/record_words.h"
#include "watch/record_writer.h"

namespace watch {

// Follows the five lines through the sampler's events and has the format's writer write their
// lines. Times are nanoseconds since the start on the monotonic clock; `startRealtimeNs` is the
// wall clock at that start, so that a stamp is the start's wall time plus the elapsed time (one
// clock read a sample).
class Recorder {
  public:
    // `periodNs`: the sampling period asked for, which sets the length of a VCD tick;
    // `triggered`: with --trigger, whose windows and firings the VCD declares marks for.
    Recorder(Format format, bool levels, std::int64_t startRealtimeNs,
             std::int64_t periodNs = kDefaultPeriodNs, bool triggered = false);

    std::string header(const PortHeader& port);
    // The header's lines that go to standard error: CSV's description of the port (its output
    // is one table); empty for the other formats, whose header() holds it.
    std::string headerOnStandardError(const PortHeader& port) const {
        return m_writer->headerOnStandardError(port);
    }

    // Appends the lines for one of the sampler's events (nothing for those that go to standard
    // error). Not `written` (outside a trigger's window): the state and the measurements follow
    // it, and nothing is written.
    void event(const CaptureEvent& event, std::string& out, bool written = true);
    std::string event(const CaptureEvent& event);
    // A trigger's window opening at `atNs` with the state the record knows then, or closing
    // after `firings` triggers; a firing.
    void window(bool opens, std::int64_t atNs, unsigned long firings, std::string& out);
    void trigger(const TriggerLine& line, std::string& out);

    // The same lines for a caller that has samples rather than the sampler's events: the state
    // at start for the first, a change when one of the five lines differs from the last sample,
    // otherwise nothing (bits 0 to 2 are not watched).
    std::string sample(std::int64_t atNs, std::uint8_t value);
    // An interval without a sample, written before the later sample's line.
    std::string gap(std::int64_t fromNs, std::int64_t toNs);
    // Pin 10 pulses counted by interrupt with the sample at `atNs` (the latest given to sample(),
    // or the next one): since the sample before it.
    std::string pulses(std::int64_t atNs, unsigned long count);
    // The buffer full from `fromNs` to `toNs`, `dropped` changes lost, the register at its end.
    std::string overflow(std::int64_t fromNs, std::int64_t toNs, unsigned long dropped,
                         std::uint8_t value);

    // The summary: for text, JSON Lines and VCD (comments after the last time stamp) on the
    // output, for CSV on standard error (summaryOnStandardError).
    std::string summary(const RunFigures& run);
    bool summaryOnStandardError() const { return m_writer->summaryOnStandardError(); }

    // A second record of the same lines in `format` (JSON Lines, for the broker): every line
    // written from here on is written there too, and waits for takeMirrored().
    void mirror(Format format) { m_mirror = makeRecordWriter(format, m_settings); }
    std::string takeMirrored() { return std::exchange(m_mirrored, {}); }

    unsigned long long changes() const { return m_state.changes(); }
    bool started() const { return m_state.started(); }
    std::uint8_t value() const { return m_state.value(); }

  private:
    // Has `write` write with the format's writer into `out`, and with the mirror's.
    template <typename Write>
    void both(Write write, std::string& out) {
        write(*m_writer, out);
        if (m_mirror) write(*m_mirror, m_mirrored);
    }

    RecordState m_state;
    WriterSettings m_settings;
    std::unique_ptr<RecordWriter> m_writer;
    std::unique_ptr<RecordWriter> m_mirror;
    std::string m_mirrored;
    // Of sample()'s samples: the latest, and the one before it.
    std::int64_t m_latestSampleNs = 0;
    std::int64_t m_sampleBeforeLatestNs = 0;
    bool m_sampled = false;
};

}  // namespace watch
