// SPDX-License-Identifier: MIT
// Writing quorin-watch's record as a value change dump.
#include "watch/vcd_record.h"

#include <algorithm>

#include "base/clock.h"
#include "pin_table.h"

namespace watch {
namespace {

// One printable character a wire, in the pin table's order, then the marks'.
constexpr std::array<char, 5> kWireIds{'!', '"', '#', '$', '%'};
constexpr char kGapId = '&';
constexpr char kCountedId = '\'';
constexpr char kOverflowId = '(';
constexpr char kWindowId = ')';
constexpr char kTriggerId = '*';

std::string markValue(char id, bool high) { return std::string{high ? '1' : '0', id, '\n'}; }

std::string varLine(char id, std::string_view name) {
    // Appended piece by piece: "text" + a string trips GCC 12's -Wrestrict at -O3.
    std::string text = "$var wire 1 ";
    text += id;
    text += ' ';
    text += name;
    return text + " $end\n";
}

// A comment's text: a '$' could end it early ("$end"), so it is written as \x24.
std::string commentText(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '$')
            out += "\\x24";
        else
            out += c;
    }
    return out;
}

std::string comment(std::string_view text) { return "$comment " + commentText(text) + " $end\n"; }

// "#123\n". Appended piece by piece: "#" + a string trips GCC 12's -Wrestrict at -O3.
std::string stampLine(std::int64_t tick) {
    std::string text = "#";
    text += std::to_string(tick);
    text += '\n';
    return text;
}

}  // namespace

std::int64_t vcdTickNs(std::int64_t periodNs) {
    return periodNs >= base::kMillisecondNs ? 1000 : 1;
}

std::string vcdIdentifier(std::string_view name) {
    std::string id;
    for (const char c : name) {
        const bool kept =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (kept)
            id += c;
        else if (!id.empty() && id.back() != '_')
            id += '_';
    }
    while (!id.empty() && id.back() == '_') id.pop_back();
    if (id.empty()) return "port";
    if (id.front() <= '9') id.insert(0, "port_");
    return id;
}

std::string vcdWireName(std::size_t row, bool levels) {
    const PinRow& pin = kPinTable[row];
    const bool inverted = pin.bit == 7 && !levels;
    return "pin" + std::to_string(pin.pin) + "_" + (inverted ? "n" : "") + pin.line;
}

std::string VcdWriter::header(std::string_view date, std::string_view version,
                              std::string_view port, std::string_view description,
                              bool pin10Counted, bool triggered) {
    m_counted = pin10Counted;
    m_triggered = triggered;
    std::string text = "$date " + commentText(date) + " $end\n";
    text += "$version " + commentText(version) + " $end\n";
    text += m_tickNs == 1 ? "$timescale 1 ns $end\n" : "$timescale 1 us $end\n";
    text += comment(std::string{description} +
                    "; time 0 is the start, its values the state at "
                    "start; each change is stamped with the time of the sample that saw it");
    text += comment(
        m_levels ? "the wires carry the lines' levels (pin11_Busy is high while bit 7 reads 0)"
                 : "the wires carry the status register's bits (pin11_nBusy is bit 7, which "
                   "reads 1 while Busy is low)");
    text += comment(std::string{kVcdGapWire} +
                    " is 1 from the last sample before a gap in the sampling to the sample after "
                    "it (changes inside may be lost); " +
                    kVcdOverflowWire +
                    " is 1 while the buffer was full (changes inside were not recorded; the "
                    "pins' values after it are those at its end)" +
                    (triggered ? std::string{"; "} + kVcdWindowWire +
                                     " is 1 inside a window around a trigger (nothing outside "
                                     "them is recorded), " +
                                     kVcdTriggerWire + " is 1 for a tick at each firing"
                               : std::string{}) +
                    (pin10Counted ? std::string{"; "} + kVcdCountedWire + " is 1 while " +
                                        vcdWireName(0, m_levels) +
                                        " shows pulses counted by interrupt, not sampled (drawn "
                                        "one tick each after the sample that counted them)"
                                  : std::string{}));
    // Appended piece by piece: "text" + a string trips GCC 12's -Wrestrict at -O3.
    text += "$scope module ";
    text += vcdIdentifier(port);
    text += " $end\n";
    for (std::size_t row = 0; row < kPinTable.size(); ++row)
        text += varLine(kWireIds[row], vcdWireName(row, m_levels));
    text += varLine(kGapId, kVcdGapWire);
    if (m_counted) text += varLine(kCountedId, kVcdCountedWire);
    text += varLine(kOverflowId, kVcdOverflowWire);
    if (m_triggered)
        text += varLine(kWindowId, kVcdWindowWire) + varLine(kTriggerId, kVcdTriggerWire);
    return text + "$upscope $end\n$enddefinitions $end\n";
}

std::string VcdWriter::value(std::size_t row, bool high) const {
    return std::string{high ? '1' : '0', kWireIds[row], '\n'};
}

std::int64_t VcdWriter::ticks(std::int64_t ns) const { return (ns + m_tickNs / 2) / m_tickNs; }

std::string VcdWriter::stamp(std::int64_t atTick) {
    const std::int64_t tick = std::max(atTick, m_lastTick);
    if (tick == m_lastTick) return {};
    m_lastTick = tick;
    return stampLine(tick);
}

std::string VcdWriter::start(const WireValues& wires) {
    m_wires = wires;
    std::string text = stamp(0) + "$dumpvars\n";
    for (std::size_t row = 0; row < wires.size(); ++row) text += value(row, wires[row]);
    text += markValue(kGapId, false);
    if (m_counted) text += markValue(kCountedId, false);
    text += markValue(kOverflowId, false);
    if (m_triggered) text += markValue(kWindowId, false) + markValue(kTriggerId, false);
    return text + "$end\n";
}

std::string VcdWriter::change(std::int64_t atNs, const WireValues& wires) {
    std::string text = stamp(ticks(atNs));
    for (std::size_t row = 0; row < wires.size(); ++row) {
        if (wires[row] != m_wires[row]) text += value(row, wires[row]);
    }
    m_wires = wires;
    // The firing's own change is the one after its mark: the mark is down a tick after it.
    if (m_triggerUp) {
        m_triggerUp = false;
        text += stamp(m_lastTick + 1) + markValue(kTriggerId, false);
    }
    return text;
}

std::string VcdWriter::gap(std::int64_t fromNs, std::int64_t toNs) {
    std::string text = stamp(ticks(fromNs)) + markValue(kGapId, true);
    // A tick at least, so that no reader takes the rise and the fall for one value.
    return text + stamp(std::max(ticks(toNs), m_lastTick + 1)) + markValue(kGapId, false);
}

std::string VcdWriter::overflow(std::int64_t fromNs, std::int64_t toNs) {
    std::string text = stamp(ticks(fromNs)) + markValue(kOverflowId, true);
    return text + stamp(std::max(ticks(toNs), m_lastTick + 1)) + markValue(kOverflowId, false);
}

std::string VcdWriter::window(std::int64_t atNs, bool opens, const WireValues& wires) {
    std::string text = stamp(ticks(atNs)) + markValue(kWindowId, opens);
    if (!opens) return text;
    for (std::size_t row = 0; row < wires.size(); ++row) {
        if (wires[row] != m_wires[row]) text += value(row, wires[row]);
    }
    m_wires = wires;
    return text;
}

std::string VcdWriter::trigger(std::int64_t atNs) {
    m_triggerUp = true;
    return stamp(ticks(atNs)) + markValue(kTriggerId, true);
}

std::string VcdWriter::pulses(std::int64_t atNs, unsigned long count) {
    if (count == 0) return {};
    // Pin 10 goes to the other value and back, a tick each, from the tick after the sample's.
    std::int64_t tick = std::max(ticks(atNs), m_lastTick);
    std::string text;
    for (unsigned long i = 0; i < count; ++i) {
        for (const bool high : {!m_wires[0], m_wires[0]}) {
            text += stamp(++tick) + value(0, high);
            const bool first = i == 0 && high != m_wires[0];
            const bool last = i + 1 == count && high == m_wires[0];
            if (m_counted && (first || last)) text += markValue(kCountedId, first);
        }
    }
    return text;
}

std::string VcdWriter::end(std::int64_t atNs, std::string_view summary) const {
    // At least a tick after the last change: a viewer that turns the dump into samples (sigrok-cli)
    // shows a change only once a later time stamp says how long it held.
    std::string text = stampLine(std::max(ticks(atNs), m_lastTick + 1));
    // The summary's lines as the text record writes them, without their "# ", a comment each:
    // GTKWave's vcd2fst reads the lines of a comment that spans several after the definitions as
    // value changes, and one that begins like a vector's ("buffer: ...") crashes it.
    std::size_t at = 0;
    while (at < summary.size()) {
        std::size_t lineEnd = summary.find('\n', at);
        if (lineEnd == std::string_view::npos) lineEnd = summary.size();
        std::string_view line = summary.substr(at, lineEnd - at);
        if (line.rfind("# ", 0) == 0) line.remove_prefix(2);
        text += comment(line);
        at = lineEnd + 1;
    }
    return text;
}

}  // namespace watch
