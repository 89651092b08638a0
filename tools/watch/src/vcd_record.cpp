// SPDX-License-Identifier: MIT
// Writing quorin-watch's record as a value change dump.
#include "watch/vcd_record.h"

#include <algorithm>

#include "pin_table.h"

namespace watch {
namespace {

// One printable character a wire, in the pin table's order, then the marks'.
constexpr std::array<char, 5> kWireIds{'!', '"', '#', '$', '%'};
constexpr char kGapId = '&';
constexpr char kCountedId = '\'';

std::string markValue(char id, bool high) { return std::string{high ? '1' : '0', id, '\n'}; }

std::string varLine(char id, std::string_view name) {
    // Appended piece by piece: "text" + a string trips GCC 12's -Wrestrict at -O3.
    std::string text = "$var wire 1 ";
    text += id;
    text += ' ';
    text += name;
    return text + " $end\n";
}

constexpr std::int64_t kMillisecondNs = 1'000'000;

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

std::int64_t vcdTickNs(std::int64_t periodNs) { return periodNs >= kMillisecondNs ? 1000 : 1; }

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
                              bool pin10Counted) {
    m_counted = pin10Counted;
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
                    "it (changes inside may be lost)" +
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
    return text + "$end\n";
}

std::string VcdWriter::change(std::int64_t atNs, const WireValues& wires) {
    std::string text = stamp(ticks(atNs));
    for (std::size_t row = 0; row < wires.size(); ++row) {
        if (wires[row] != m_wires[row]) text += value(row, wires[row]);
    }
    m_wires = wires;
    return text;
}

std::string VcdWriter::gap(std::int64_t fromNs, std::int64_t toNs) {
    std::string text = stamp(ticks(fromNs)) + markValue(kGapId, true);
    // A tick at least, so that no reader takes the rise and the fall for one value.
    return text + stamp(std::max(ticks(toNs), m_lastTick + 1)) + markValue(kGapId, false);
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
    // Written even when it is the last stamp already: the dump's length is then plain to see.
    std::string text = stampLine(std::max(ticks(atNs), m_lastTick)) + "$comment\n";
    // The summary's lines as the text record writes them, without their "# ".
    std::size_t at = 0;
    while (at < summary.size()) {
        std::size_t lineEnd = summary.find('\n', at);
        if (lineEnd == std::string_view::npos) lineEnd = summary.size();
        std::string_view line = summary.substr(at, lineEnd - at);
        if (line.rfind("# ", 0) == 0) line.remove_prefix(2);
        text += "  " + commentText(line) + "\n";
        at = lineEnd + 1;
    }
    return text + "$end\n";
}

}  // namespace watch
