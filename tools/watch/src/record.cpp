// SPDX-License-Identifier: MIT
// The lines quorin-watch prints, in its three formats.
#include "watch/record.h"

#include <time.h>

#include <cstdio>

#include "base/clock.h"
#include "base/numbers.h"
#include "pin_table.h"
#include "watch/escaping.h"

namespace watch {
namespace {

using base::kSecondNs;

bool bitSet(std::uint8_t value, const PinRow& row) { return (value & row.mask) != 0; }

// A line's electrical level: the register bit, except Busy (bit 7), which the port inverts.
bool levelHigh(std::uint8_t value, const PinRow& row) {
    return row.bit == 7 ? !bitSet(value, row) : bitSet(value, row);
}

// The five shown bits, worked out once at compile time rather than on every sample.
constexpr std::uint8_t kWatchedMask = [] {
    std::uint8_t mask = 0;
    for (const PinRow& row : kPinTable) mask = static_cast<std::uint8_t>(mask | row.mask);
    return mask;
}();

using base::hexByte;
using base::hexNumber;
using base::millisecondsText;
using base::secondsText;

std::string describePort(const PortHeader& port) {
    // A ppdev node the kernel does not list with a base address: its register has no number.
    const std::string where = port.statusPort == 0
                                  ? " status register (base address unknown)"
                                  : " status register " + hexNumber(port.statusPort) + " (base " +
                                        hexNumber(port.statusPort - 1U) + ")";
    return headerText(port.port) + where + " via " + headerText(port.method) + ", sampled every " +
           std::to_string(port.periodMs) + " ms";
}

// One line on Pin 10: counted by interrupt, or why it is only sampled.
std::string describePin10(const port::PulseCounting& pin10) {
    if (pin10.irq) {
        return "Pin 10 is counted by interrupt (irq " + std::to_string(*pin10.irq) +
               "): pulses between samples are recorded";
    }
    return "Pin 10 is sampled only: " + headerText(pin10.sampledOnlyWhy);
}

}  // namespace

std::string isoTime(std::int64_t realtimeNs) {
    const time_t seconds = static_cast<time_t>(realtimeNs / kSecondNs);
    const long micros = static_cast<long>((realtimeNs % kSecondNs) / 1000);
    tm local{};
    localtime_r(&seconds, &local);
    char stamp[40];
    ::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &local);
    char zone[8];
    ::strftime(zone, sizeof zone, "%z", &local);  // "+0100"
    char text[64];
    std::snprintf(text, sizeof text, "%s.%06ld%.3s:%.2s", stamp, micros, zone, zone + 3);
    return text;
}

Recorder::Recorder(Format format, bool levels, std::int64_t startRealtimeNs, std::int64_t periodNs)
    : m_format(format),
      m_levels(levels),
      m_startRealtimeNs(startRealtimeNs),
      m_vcd(levels, vcdTickNs(periodNs)) {}

WireValues Recorder::wires(std::uint8_t value) const {
    WireValues wires{};
    for (std::size_t i = 0; i < kPinTable.size(); ++i)
        wires[i] = m_levels ? levelHigh(value, kPinTable[i]) : bitSet(value, kPinTable[i]);
    return wires;
}

std::string Recorder::gap(std::int64_t fromNs, std::int64_t toNs) {
    return m_format == Format::Vcd ? m_vcd.gap(fromNs, toNs) : std::string{};
}

std::string Recorder::header(const PortHeader& port) const {
    switch (m_format) {
        case Format::Text: {
            std::string text = "# " + port.program + ": " + describePort(port) + "\n";
            text += "# started " + isoTime(m_startRealtimeNs) +
                    "; one line for every change of pins 10, 11, 12, 13, 15 (register bits 6, 7, "
                    "5, 4, 3)\n";
            text += "# " + describePin10(port.pin10) + "\n";
            text += "# time                                 seconds  reg   10 11 12 13 15";
            if (m_levels) text += "  levels 10 11 12 13 15";
            return text + "  changed         previous state lasted\n";
        }
        case Format::Csv: {
            std::string text = "time,seconds,register";
            for (const PinRow& row : kPinTable) text += ",pin" + std::to_string(row.pin);
            if (m_levels) {
                for (const PinRow& row : kPinTable) text += ",level" + std::to_string(row.pin);
            }
            return text + ",changed,previous_ms,previous_since_start\n";
        }
        case Format::Jsonl:
            return "{\"kind\":\"header\",\"program\":" + jsonString(port.program) +
                   ",\"port\":" + jsonString(port.port) + ",\"status_register\":" +
                   (port.statusPort == 0 ? std::string{"null"}
                                         : '"' + hexNumber(port.statusPort) + '"') +
                   ",\"via\":" + jsonString(port.method) +
                   ",\"period_ms\":" + std::to_string(port.periodMs) + ",\"started\":\"" +
                   isoTime(m_startRealtimeNs) + "\",\"pin10_interrupt\":" +
                   (port.pin10.irq
                        ? std::to_string(*port.pin10.irq)
                        : "null,\"pin10_sampled_only\":" + jsonString(port.pin10.sampledOnlyWhy)) +
                   "}\n";
        case Format::Vcd:
            return m_vcd.header(isoTime(m_startRealtimeNs), port.program, port.port,
                                describePort(port));
    }
    return {};
}

std::string Recorder::note(const PortHeader& port) const {
    if (m_format != Format::Csv) return {};
    return "# " + port.program + ": " + describePort(port) + ", started " +
           isoTime(m_startRealtimeNs) + "; " + describePin10(port.pin10) + "\n";
}

std::string Recorder::sample(std::int64_t atNs, std::uint8_t value) {
    if (!m_started) {
        m_started = true;
        m_last = value;
        m_lastChangeNs = atNs;
        return changeLine(atNs, value, 0, std::nullopt, false);
    }
    const auto changed = static_cast<std::uint8_t>((value ^ m_last) & kWatchedMask);
    if (changed == 0) {
        m_last = value;
        return {};
    }
    for (std::size_t i = 0; i < kPinTable.size(); ++i) {
        const PinRow& row = kPinTable[i];
        if ((changed & row.mask) == 0) continue;
        LineStats& line = m_lines[i];
        // A spell is complete only between two changes seen: the first began before the start.
        if (line.lastChangeNs) {
            const std::int64_t spell = atNs - *line.lastChangeNs;
            std::optional<std::int64_t>& shortest =
                levelHigh(m_last, row) ? line.shortestHighNs : line.shortestLowNs;
            if (!shortest || spell < *shortest) shortest = spell;
        }
        line.lastChangeNs = atNs;
        ++line.changes;
    }
    const std::int64_t previous = atNs - m_lastChangeNs;
    const bool sinceStart = !m_changedOnce;
    m_changedOnce = true;
    m_last = value;
    m_lastChangeNs = atNs;
    ++m_changes;
    return changeLine(atNs, value, changed, previous, sinceStart);
}

std::string Recorder::changeLine(std::int64_t atNs, std::uint8_t value, std::uint8_t changedMask,
                                 std::optional<std::int64_t> previousNs, bool previousSinceStart) {
    const std::string time = isoTime(m_startRealtimeNs + atNs);
    std::string changedList;
    const char* separator = m_format == Format::Jsonl ? "," : m_format == Format::Csv ? " " : ",";
    for (const PinRow& row : kPinTable) {
        if ((changedMask & row.mask) == 0) continue;
        if (!changedList.empty()) changedList += separator;
        changedList += std::to_string(row.pin);
    }
    switch (m_format) {
        case Format::Text: {
            char lead[96];
            std::snprintf(lead, sizeof lead, "%-32s %12s  %s ", time.c_str(),
                          secondsText(atNs).c_str(), hexByte(value).c_str());
            std::string text = lead;
            for (const PinRow& row : kPinTable) text += bitSet(value, row) ? "  1" : "  0";
            if (m_levels) {
                text += "        ";
                for (const PinRow& row : kPinTable) text += levelHigh(value, row) ? "  H" : "  L";
            }
            char tail[96];
            if (!previousNs) {
                std::snprintf(tail, sizeof tail, "  %-14s", "(at start)");
                return text + tail + "\n";
            }
            const std::string lasted =
                (previousSinceStart ? ">=" : "") + millisecondsText(*previousNs) + " ms";
            std::snprintf(tail, sizeof tail, "  %-14s  %s", changedList.c_str(), lasted.c_str());
            return text + tail + "\n";
        }
        case Format::Csv: {
            std::string text = time + "," + secondsText(atNs) + "," + hexByte(value);
            for (const PinRow& row : kPinTable) text += bitSet(value, row) ? ",1" : ",0";
            if (m_levels) {
                for (const PinRow& row : kPinTable) text += levelHigh(value, row) ? ",H" : ",L";
            }
            text += "," + changedList + ",";
            if (previousNs)
                text += millisecondsText(*previousNs) + (previousSinceStart ? ",1" : ",0");
            else
                text += ",";
            return text + "\n";
        }
        case Format::Jsonl: {
            std::string text = std::string{"{\"kind\":\""} + (previousNs ? "change" : "state") +
                               "\",\"time\":\"" + time + "\",\"seconds\":" + secondsText(atNs) +
                               ",\"register\":\"" + hexByte(value) + "\",\"pins\":{";
            for (std::size_t i = 0; i < kPinTable.size(); ++i) {
                text += (i ? ",\"" : "\"") + std::to_string(kPinTable[i].pin) +
                        "\":" + (bitSet(value, kPinTable[i]) ? "1" : "0");
            }
            text += "}";
            if (m_levels) {
                text += ",\"levels\":{";
                for (std::size_t i = 0; i < kPinTable.size(); ++i) {
                    text += (i ? ",\"" : "\"") + std::to_string(kPinTable[i].pin) +
                            "\":" + (levelHigh(value, kPinTable[i]) ? "\"H\"" : "\"L\"");
                }
                text += "}";
            }
            text += ",\"changed\":[" + changedList + "],\"previous_ms\":" +
                    (previousNs ? millisecondsText(*previousNs) : std::string{"null"});
            if (previousNs)
                text += std::string{",\"previous_since_start\":"} +
                        (previousSinceStart ? "true" : "false");
            return text + "}\n";
        }
        case Format::Vcd:
            return previousNs ? m_vcd.change(atNs, wires(value)) : m_vcd.start(wires(value));
    }
    return {};
}

std::string Recorder::pulses(std::int64_t atNs, unsigned long count) {
    if (count == 0) return {};
    const std::string time = isoTime(m_startRealtimeNs + atNs);
    switch (m_format) {
        case Format::Text: {
            char line[160];
            std::snprintf(line, sizeof line, "%-32s %12s  Pin 10: %lu %s between samples\n",
                          time.c_str(), secondsText(atNs).c_str(), count,
                          count == 1 ? "pulse" : "pulses");
            return line;
        }
        case Format::Csv: {
            // A row of its own kind: "pulses" in the register's column, the count in pin 10's.
            std::string text = time + "," + secondsText(atNs) + ",pulses," + std::to_string(count);
            const std::size_t empty = kPinTable.size() - 1 + (m_levels ? kPinTable.size() : 0);
            for (std::size_t i = 0; i < empty; ++i) text += ",";
            return text + ",10,,\n";
        }
        case Format::Jsonl:
            return "{\"kind\":\"pulses\",\"time\":\"" + time +
                   "\",\"seconds\":" + secondsText(atNs) +
                   ",\"pin\":10,\"count\":" + std::to_string(count) + "}\n";
        case Format::Vcd:
            return m_vcd.pulses(atNs, count);
    }
    return {};
}

std::string Recorder::summary(const RunFigures& run) const {
    const auto orNone = [](const std::optional<std::int64_t>& ns, const char* none) {
        return ns ? millisecondsText(*ns) : std::string{none};
    };
    if (m_format == Format::Jsonl) {
        std::string text = "{\"kind\":\"summary\",\"seconds\":" + secondsText(run.elapsedNs) +
                           ",\"samples\":" + std::to_string(run.samples) +
                           ",\"failed_reads\":" + std::to_string(run.failedReads) +
                           ",\"late_ticks\":" + std::to_string(run.lateTicks) +
                           ",\"latest_ms\":" + millisecondsText(run.latestNs) +
                           ",\"changes\":" + std::to_string(m_changes) + ",\"lines\":{";
        for (std::size_t i = 0; i < kPinTable.size(); ++i) {
            const LineStats& line = m_lines[i];
            // Appended piece by piece: one long chain of temporaries trips GCC 12's -Wrestrict
            // at -O3.
            text += i ? ",\"" : "\"";
            text += std::to_string(kPinTable[i].pin);
            text += "\":{\"line\":\"";
            text += kPinTable[i].line;
            text += "\",\"changes\":" + std::to_string(line.changes);
            text += ",\"shortest_high_ms\":" + orNone(line.shortestHighNs, "null");
            text += ",\"shortest_low_ms\":" + orNone(line.shortestLowNs, "null");
            text += ",\"last_change\":";
            if (line.lastChangeNs) {
                text += '"';
                text += isoTime(m_startRealtimeNs + *line.lastChangeNs);
                text += '"';
            } else {
                text += "null";
            }
            text += ",\"last_change_seconds\":";
            text += line.lastChangeNs ? secondsText(*line.lastChangeNs) : std::string{"null"};
            text += "}";
        }
        return text + "}}\n";
    }
    std::string text = "# summary: " + secondsText(run.elapsedNs) + " s, " +
                       std::to_string(run.samples) + " samples, " + std::to_string(m_changes) +
                       " changes, " + std::to_string(run.failedReads) + " failed reads, " +
                       std::to_string(run.lateTicks) +
                       " ticks late by more than one period (the latest by " +
                       millisecondsText(run.latestNs) + " ms)\n";
    text +=
        "# shortest high and low are whole spells between two changes, at the line's level "
        "(pin 11, Busy, is high while bit 7 reads 0)\n";
    for (std::size_t i = 0; i < kPinTable.size(); ++i) {
        const LineStats& line = m_lines[i];
        char row[256];
        std::snprintf(
            row, sizeof row,
            "# pin %d (%s): %llu changes, shortest high %s, shortest low %s, "
            "last change %s",
            kPinTable[i].pin, kPinTable[i].line, line.changes,
            (orNone(line.shortestHighNs, "-") + (line.shortestHighNs ? " ms" : "")).c_str(),
            (orNone(line.shortestLowNs, "-") + (line.shortestLowNs ? " ms" : "")).c_str(),
            line.lastChangeNs ? (isoTime(m_startRealtimeNs + *line.lastChangeNs) + " (" +
                                 secondsText(*line.lastChangeNs) + " s)")
                                    .c_str()
                              : "-");
        text += row;
        text += "\n";
    }
    if (m_format == Format::Vcd) return m_vcd.end(run.elapsedNs, text);
    return text;
}

}  // namespace watch
