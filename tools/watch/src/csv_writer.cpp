// SPDX-License-Identifier: MIT
// The record as CSV: a column row, then a row a line; its description and summary go to standard
// error, so that the output stays one table.
#include <optional>

#include "base/clock.h"
#include "base/numbers.h"
#include "watch/record_words.h"
#include "watch/record_writer.h"
#include "watched_bits.h"

namespace watch {
namespace {

using base::millisecondsText;
using base::secondsText;

// One row, its cells named as the column row names them. The lines' columns hold the state's
// bits (and levels), or, in a row of its own kind, a count in pin10's and nothing in the others;
// every row has every column.
struct Row {
    std::int64_t atNs = 0;
    std::string reg;                   // "0x58", "pulses", "overflow", "rose", or empty
    std::optional<std::uint8_t> pins;  // the state the lines' columns show
    std::string count;                 // without a state: what pin10's column holds
    std::string changed, previousMs, sinceStart, previousSample;
    const char* kind = "";
};

class CsvWriter final : public RecordWriter {
  public:
    explicit CsvWriter(const WriterSettings& settings)
        : m_settings(settings), m_clock(settings.startRealtimeNs) {}

    // The kind last, so that the columns a reader of older records expects keep their places.
    void header(const PortHeader&, std::string& out) override {
        out += "time,seconds,register";
        for (const PinRow& row : kPinTable) out += ",pin" + std::to_string(row.pin);
        if (m_settings.levels) {
            for (const PinRow& row : kPinTable) out += ",level" + std::to_string(row.pin);
        }
        out += ",changed,previous_ms,previous_since_start,previous_sample_seconds,kind\n";
    }

    std::string headerOnStandardError(const PortHeader& port) const override {
        return "# " + port.program + ": " + describePort(port) + ", started " +
               isoTime(m_settings.startRealtimeNs) + "; " + describePin10(port.pin10) + "; " +
               guaranteeText(port.gapThresholdNs, port.usualIntervalNs) +
               (port.trigger ? "; " + triggerText(*port.trigger) : std::string{}) + "\n";
    }

    void state(const StateLine& line, std::string& out) override {
        write({line.atNs, base::hexByte(line.value), line.value, {}, {}, {}, {}, {}, "state"}, out);
    }

    void change(const ChangeLine& line, std::string& out) override {
        write({line.atNs,
               base::hexByte(line.value),
               line.value,
               {},
               changedList(line.changedMask, " "),
               millisecondsText(line.lastedNs),
               line.lastedAtLeast ? "1" : "0",
               secondsText(line.previousSampleNs),
               "change"},
              out);
    }

    // The time and seconds of the sample after it, like a change's; the window's start in
    // previous_sample_seconds; the state's columns empty.
    void gap(const GapLine& line, std::string& out) override {
        write({line.toNs, {}, std::nullopt, {}, {}, {}, {}, secondsText(line.fromNs), "gap"}, out);
    }

    void pulses(const PulsesLine& line, std::string& out) override {
        write({line.atNs,
               "pulses",
               std::nullopt,
               std::to_string(line.count),
               "10",
               {},
               {},
               secondsText(line.previousSampleNs),
               "pulses"},
              out);
    }

    // As a pulses row: the count in pin 10's column; its length in previous_ms, its start in
    // previous_sample_seconds.
    void overflow(const OverflowLine& line, std::string& out) override {
        write({line.toNs,
               "overflow",
               std::nullopt,
               std::to_string(line.dropped),
               {},
               millisecondsText(line.toNs - line.fromNs),
               {},
               secondsText(line.fromNs),
               "overflow"},
              out);
    }

    // A window's start holds the state then, as a state row does; its end, the triggers in it.
    void window(const WindowLine& line, std::string& out) override {
        if (line.opens) {
            write({line.atNs, base::hexByte(line.value), line.value, {}, {}, {}, {}, {}, "window"},
                  out);
        } else {
            write({line.atNs,
                   {},
                   std::nullopt,
                   std::to_string(line.firings),
                   {},
                   {},
                   {},
                   {},
                   "window_end"},
                  out);
        }
    }

    // What the line did in the register's column ("rose", "fell", "changed"), the line in
    // changed.
    void trigger(const TriggerLine& line, std::string& out) override {
        write({line.atNs,
               edgeText(line.edge, line.high),
               std::nullopt,
               {},
               std::to_string(kPinTable[line.row].pin),
               {},
               {},
               {},
               "trigger"},
              out);
    }

    std::string summary(const Summary& summary) override {
        return summaryText(summary, m_settings.startRealtimeNs);
    }
    bool summaryOnStandardError() const override { return true; }

  private:
    void write(const Row& row, std::string& out) {
        out += m_clock.at(row.atNs);
        out += ',';
        out += secondsText(row.atNs);
        out += ',';
        out += row.reg;
        std::size_t column = 0;
        for (const PinRow& pin : kPinTable) {
            out += ',';
            if (row.pins) out += bitSet(*row.pins, pin) ? '1' : '0';
            if (!row.pins && column++ == 0) out += row.count;
        }
        if (m_settings.levels) {
            for (const PinRow& pin : kPinTable) {
                out += ',';
                if (row.pins) out += levelHigh(*row.pins, pin) ? 'H' : 'L';
            }
        }
        for (const std::string* cell :
             {&row.changed, &row.previousMs, &row.sinceStart, &row.previousSample}) {
            out += ',';
            out += *cell;
        }
        out += ',';
        out += row.kind;
        out += '\n';
    }

    WriterSettings m_settings;
    IsoClock m_clock;
};

}  // namespace

std::unique_ptr<RecordWriter> csvWriter(const WriterSettings& settings) {
    return std::make_unique<CsvWriter>(settings);
}

}  // namespace watch
