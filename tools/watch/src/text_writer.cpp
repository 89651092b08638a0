// SPDX-License-Identifier: MIT
// The record as text: columns, with the header, gaps, overflows and the summary on lines that
// begin with '#'.
#include <cstdio>

#include "base/clock.h"
#include "base/numbers.h"
#include "watch/record_words.h"
#include "watch/record_writer.h"
#include "watched_bits.h"

namespace watch {
namespace {

using base::millisecondsText;
using base::secondsText;

class TextWriter final : public RecordWriter {
  public:
    explicit TextWriter(const WriterSettings& settings)
        : m_settings(settings), m_clock(settings.startRealtimeNs) {}

    void header(const PortHeader& port, std::string& out) override {
        out += "# " + port.program + ": " + describePort(port) + "\n";
        out += "# started " + isoTime(m_settings.startRealtimeNs) +
               "; one line for every change of pins 10, 11, 12, 13, 15 (register bits 6, 7, 5, 4, "
               "3)\n";
        out += "# " + describePin10(port.pin10) + "\n";
        out += "# a gap is an interval over " + durationText(port.gapThresholdNs) +
               " without a sample: " + guaranteeText(port.gapThresholdNs, port.usualIntervalNs) +
               "\n";
        if (port.trigger) out += "# " + triggerText(*port.trigger) + "\n";
        out += "# time                                 seconds  reg   10 11 12 13 15";
        if (m_settings.levels) out += "  levels 10 11 12 13 15";
        out += "  changed         previous state lasted   previous sample\n";
    }

    void state(const StateLine& line, std::string& out) override {
        lead(line.atNs, line.value, out);
        char tail[32];
        std::snprintf(tail, sizeof tail, "  %-14s", "(at start)");
        out += tail;
        out += '\n';
    }

    void change(const ChangeLine& line, std::string& out) override {
        lead(line.atNs, line.value, out);
        const std::string lasted =
            (line.lastedAtLeast ? ">=" : "") + millisecondsText(line.lastedNs) + " ms";
        char tail[96];
        std::snprintf(tail, sizeof tail, "  %-14s  %-21s  %s",
                      changedList(line.changedMask, ",").c_str(), lasted.c_str(),
                      secondsText(line.previousSampleNs).c_str());
        out += tail;
        out += '\n';
    }

    void gap(const GapLine& line, std::string& out) override {
        out += "# gap: " + millisecondsText(line.toNs - line.fromNs) +
               " ms without a sample from " + secondsText(line.fromNs) + " s to " +
               secondsText(line.toNs) + " s: changes inside it may be lost\n";
    }

    void pulses(const PulsesLine& line, std::string& out) override {
        char text[160];
        std::snprintf(text, sizeof text, "%-32s %12s  Pin 10: %lu %s between samples\n",
                      m_clock.at(line.atNs).c_str(), secondsText(line.atNs).c_str(), line.count,
                      line.count == 1 ? "pulse" : "pulses");
        out += text;
    }

    void overflow(const OverflowLine& line, std::string& out) override {
        out += "# overflow: the buffer was full for " + millisecondsText(line.toNs - line.fromNs) +
               " ms from " + secondsText(line.fromNs) + " s to " + secondsText(line.toNs) +
               " s: " + std::to_string(line.dropped) +
               (line.dropped == 1 ? " change was" : " changes were") +
               " not recorded; the register read " + base::hexByte(line.value) + " at its end\n";
    }

    // A window opens with the state at its start, a line as the changes are, so that a reader of
    // the columns takes it as a state.
    void window(const WindowLine& line, std::string& out) override {
        if (!line.opens) {
            out += "# window ends at " + secondsText(line.atNs) + " s after " +
                   std::to_string(line.firings) + (line.firings == 1 ? " trigger" : " triggers") +
                   "; nothing is recorded until the next\n";
            return;
        }
        lead(line.atNs, line.value, out);
        out += "  (window: the state at its start)\n";
    }

    void trigger(const TriggerLine& line, std::string& out) override {
        out += "# trigger: pin " + std::to_string(kPinTable[line.row].pin) + " " +
               edgeText(line.edge, line.high) + " at " + secondsText(line.atNs) + " s\n";
    }

    std::string summary(const Summary& summary) override {
        return summaryText(summary, m_settings.startRealtimeNs);
    }

  private:
    // The time, the seconds, the register and the lines' bits (and levels).
    void lead(std::int64_t atNs, std::uint8_t value, std::string& out) {
        char text[96];
        std::snprintf(text, sizeof text, "%-32s %12s  %s ", m_clock.at(atNs).c_str(),
                      secondsText(atNs).c_str(), base::hexByte(value).c_str());
        out += text;
        for (const PinRow& row : kPinTable) out += bitSet(value, row) ? "  1" : "  0";
        if (!m_settings.levels) return;
        out += "        ";
        for (const PinRow& row : kPinTable) out += levelHigh(value, row) ? "  H" : "  L";
    }

    WriterSettings m_settings;
    IsoClock m_clock;
};

}  // namespace

std::unique_ptr<RecordWriter> textWriter(const WriterSettings& settings) {
    return std::make_unique<TextWriter>(settings);
}

}  // namespace watch
