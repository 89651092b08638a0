// SPDX-License-Identifier: MIT
// The record as a value change dump: each line of the other formats a change of the wires or of
// a mark (watch/vcd_record.h says which), the summary after the last stamp.
#include "base/clock.h"
#include "watch/record_words.h"
#include "watch/record_writer.h"
#include "watch/vcd_record.h"
#include "watched_bits.h"

namespace watch {
namespace {

class VcdRecordWriter final : public RecordWriter {
  public:
    explicit VcdRecordWriter(const WriterSettings& settings)
        : m_settings(settings), m_vcd(settings.levels, vcdTickNs(settings.periodNs)) {}

    void header(const PortHeader& port, std::string& out) override {
        out += m_vcd.header(
            isoTime(m_settings.startRealtimeNs), port.program, port.port,
            describePort(port) + "; " + describePin10(port.pin10) + "; a gap is an interval over " +
                durationText(port.gapThresholdNs) +
                " without a sample: " + guaranteeText(port.gapThresholdNs, port.usualIntervalNs) +
                (port.trigger ? "; " + triggerText(*port.trigger) : std::string{}),
            port.pin10.irq.has_value(), m_settings.triggered);
    }

    void state(const StateLine& line, std::string& out) override {
        out += m_vcd.start(wires(line.value));
    }
    void change(const ChangeLine& line, std::string& out) override {
        out += m_vcd.change(line.atNs, wires(line.value));
    }
    void gap(const GapLine& line, std::string& out) override {
        out += m_vcd.gap(line.fromNs, line.toNs);
    }
    void pulses(const PulsesLine& line, std::string& out) override {
        out += m_vcd.pulses(line.atNs, line.count);
    }
    void overflow(const OverflowLine& line, std::string& out) override {
        // In this order: each writes the stamps it needs, and they never go back.
        out += m_vcd.overflow(line.fromNs, line.toNs);
        out += m_vcd.change(line.toNs, wires(line.value));
    }
    // A dump begins with the values at time 0 whatever else it holds: a record of windows only
    // takes the first window's (`window` is 0 there: nothing is recorded).
    void window(const WindowLine& line, std::string& out) override {
        if (!m_vcd.started()) out += m_vcd.start(wires(line.value));
        out += m_vcd.window(line.atNs, line.opens, wires(line.value));
    }
    void trigger(const TriggerLine& line, std::string& out) override {
        out += m_vcd.trigger(line.atNs);
    }

    std::string summary(const Summary& summary) override {
        return m_vcd.end(summary.run.elapsedNs, summaryText(summary, m_settings.startRealtimeNs));
    }

  private:
    WireValues wires(std::uint8_t value) const {
        WireValues wires{};
        for (std::size_t i = 0; i < kPinTable.size(); ++i) {
            wires[i] =
                m_settings.levels ? levelHigh(value, kPinTable[i]) : bitSet(value, kPinTable[i]);
        }
        return wires;
    }

    WriterSettings m_settings;
    VcdWriter m_vcd;
};

}  // namespace

std::unique_ptr<RecordWriter> vcdRecordWriter(const WriterSettings& settings) {
    return std::make_unique<VcdRecordWriter>(settings);
}

std::unique_ptr<RecordWriter> makeRecordWriter(Format format, const WriterSettings& settings) {
    switch (format) {
        case Format::Text:
            return textWriter(settings);
        case Format::Csv:
            return csvWriter(settings);
        case Format::Jsonl:
            return jsonlWriter(settings);
        case Format::Vcd:
            return vcdRecordWriter(settings);
    }
    return textWriter(settings);
}

}  // namespace watch
