// SPDX-License-Identifier: MIT
// The lines quorin-watch prints, in its three formats.
#include "watch/record.h"

#include <cstdio>
#include <ctime>

#include "base/clock.h"
#include "base/escaping.h"
#include "base/numbers.h"
#include "pin_table.h"

namespace watch {
namespace {

using base::kSecondNs;

bool bitSet(std::uint8_t value, const PinRow& row) { return (value & row.mask) != 0; }

// CSV's columns for the lines: a pin's bit each, and its level each with --levels.
std::size_t csvLineColumns(bool levels) { return kPinTable.size() * (levels ? 2 : 1); }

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
using base::jsonString;
using base::millisecondsText;
using base::printableText;
using base::secondsText;

// "every 2 ms", "every 500 us", "as fast as the port answers": the period as it was asked for.
std::string periodText(std::int64_t ns) {
    if (ns == 0) return "as fast as the port answers";
    if (ns % 1'000'000 == 0) return "every " + std::to_string(ns / 1'000'000) + " ms";
    if (ns % 1000 == 0) return "every " + std::to_string(ns / 1000) + " us";
    return "every " + std::to_string(ns) + " ns";
}

// "12.345": microseconds to the nanosecond.
std::string microsecondsText(std::int64_t ns) {
    char text[40];
    std::snprintf(text, sizeof text, "%lld.%03lld", static_cast<long long>(ns / 1000),
                  static_cast<long long>(ns % 1000));
    return text;
}

std::string describePort(const PortHeader& port) {
    // A ppdev node the kernel does not list with a base address: its register has no number.
    const std::string where = port.statusPort == 0
                                  ? " status register (base address unknown)"
                                  : " status register " + hexNumber(port.statusPort) + " (base " +
                                        hexNumber(port.statusPort - 1U) + ")";
    return printableText(port.port) + where + " via " + printableText(port.method) + ", sampled " +
           periodText(port.periodNs);
}

// A duration as a summary gives it: microseconds below a millisecond, milliseconds above, each to
// the nanosecond or microsecond.
std::string durationText(std::int64_t ns) {
    return ns < 1'000'000 ? microsecondsText(ns) + " us" : millisecondsText(ns) + " ms";
}

// A JSON number of milliseconds: whole ones as such ("period_ms":2, as records always had it).
std::string periodMsJson(std::int64_t ns) {
    if (ns % 1'000'000 == 0) return std::to_string(ns / 1'000'000);
    char text[40];
    std::snprintf(text, sizeof text, "%.6g", static_cast<double>(ns) / 1e6);
    return text;
}

// Samples a second over the whole run, to the whole sample.
std::string perSecond(const RunFigures& run) {
    if (run.elapsedNs <= 0) return "0";
    char text[40];
    std::snprintf(text, sizeof text, "%.0f",
                  static_cast<double>(run.samples) * 1e9 / static_cast<double>(run.elapsedNs));
    return text;
}

// One line on Pin 10: counted by interrupt, or why it is only sampled.
std::string describePin10(const port::PulseCounting& pin10) {
    if (pin10.irq) {
        return "Pin 10 is counted by interrupt (irq " + std::to_string(*pin10.irq) +
               "): pulses between samples are recorded";
    }
    return "Pin 10 is sampled only: " + printableText(pin10.sampledOnlyWhy);
}

}  // namespace

std::string isoTime(std::int64_t realtimeNs) {
    const long micros = static_cast<long>((realtimeNs % kSecondNs) / 1000);
    const base::LocalTime local = base::localTime(realtimeNs / kSecondNs);
    char stamp[40];
    ::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &local.fields);
    const long offset = local.utcOffsetS < 0 ? -local.utcOffsetS : local.utcOffsetS;
    char text[96];
    std::snprintf(text, sizeof text, "%s.%06ld%c%02ld:%02ld", stamp, micros,
                  local.utcOffsetS < 0 ? '-' : '+', offset / 3600, offset % 3600 / 60);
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

std::string Recorder::header(const PortHeader& port) {
    switch (m_format) {
        case Format::Text: {
            std::string text = "# " + port.program + ": " + describePort(port) + "\n";
            text += "# started " + isoTime(m_startRealtimeNs) +
                    "; one line for every change of pins 10, 11, 12, 13, 15 (register bits 6, 7, "
                    "5, 4, 3)\n";
            text += "# " + describePin10(port.pin10) + "\n";
            text += "# time                                 seconds  reg   10 11 12 13 15";
            if (m_levels) text += "  levels 10 11 12 13 15";
            return text + "  changed         previous state lasted   previous sample\n";
        }
        case Format::Csv: {
            std::string text = "time,seconds,register";
            for (const PinRow& row : kPinTable) text += ",pin" + std::to_string(row.pin);
            if (m_levels) {
                for (const PinRow& row : kPinTable) text += ",level" + std::to_string(row.pin);
            }
            // The kind last, so that the columns a reader of older records expects keep their
            // places: "state", "change" or "gap".
            return text +
                   ",changed,previous_ms,previous_since_start,previous_sample_seconds,kind\n";
        }
        case Format::Jsonl:
            return "{\"kind\":\"header\",\"program\":" + jsonString(port.program) +
                   ",\"port\":" + jsonString(port.port) + ",\"status_register\":" +
                   (port.statusPort == 0 ? std::string{"null"}
                                         : '"' + hexNumber(port.statusPort) + '"') +
                   ",\"via\":" + jsonString(port.method) +
                   ",\"period_ms\":" + periodMsJson(port.periodNs) +
                   ",\"period_ns\":" + std::to_string(port.periodNs) + ",\"started\":\"" +
                   isoTime(m_startRealtimeNs) + "\",\"pin10_interrupt\":" +
                   (port.pin10.irq
                        ? std::to_string(*port.pin10.irq)
                        : "null,\"pin10_sampled_only\":" + jsonString(port.pin10.sampledOnlyWhy)) +
                   "}\n";
        case Format::Vcd:
            return m_vcd.header(isoTime(m_startRealtimeNs), port.program, port.port,
                                describePort(port) + "; " + describePin10(port.pin10),
                                port.pin10.irq.has_value());
    }
    return {};
}

std::string Recorder::note(const PortHeader& port) const {
    if (m_format != Format::Csv) return {};
    return "# " + port.program + ": " + describePort(port) + ", started " +
           isoTime(m_startRealtimeNs) + "; " + describePin10(port.pin10) + "\n";
}

std::string Recorder::sample(std::int64_t atNs, std::uint8_t value) {
    const std::int64_t previousSampleNs = m_lastSampleNs;
    m_sampleBeforeLastNs = previousSampleNs;
    m_lastSampleNs = atNs;
    if (!m_started) {
        m_started = true;
        m_last = value;
        m_lastChangeNs = atNs;
        return changeLine(atNs, value, 0, std::nullopt, false, atNs);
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
    return changeLine(atNs, value, changed, previous, sinceStart, previousSampleNs);
}

std::string Recorder::gap(std::int64_t fromNs, std::int64_t toNs) {
    const std::string from = secondsText(fromNs);
    const std::string to = secondsText(toNs);
    switch (m_format) {
        case Format::Text:
            return "# gap: " + millisecondsText(toNs - fromNs) + " ms without a sample from " +
                   from + " s to " + to + " s: changes inside it may be lost\n";
        case Format::Csv: {
            // The time and seconds of the sample after it, like a change's; the window's start in
            // previous_sample_seconds; the state's columns empty.
            std::string text = isoTime(m_startRealtimeNs + toNs) + "," + to + ",";
            // The register, the lines, changed, previous_ms and previous_since_start.
            text.append(1 + csvLineColumns(m_levels) + 3, ',');
            return text + from + ",gap\n";
        }
        case Format::Jsonl:
            return "{\"kind\":\"gap\",\"time\":\"" + isoTime(m_startRealtimeNs + toNs) +
                   "\",\"seconds\":" + to + ",\"previous_sample_seconds\":" + from +
                   ",\"gap_ms\":" + millisecondsText(toNs - fromNs) + "}\n";
        case Format::Vcd:
            return m_vcd.gap(fromNs, toNs);
    }
    return {};
}

std::string Recorder::changeLine(std::int64_t atNs, std::uint8_t value, std::uint8_t changedMask,
                                 std::optional<std::int64_t> previousNs, bool previousSinceStart,
                                 std::int64_t previousSampleNs) {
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
            std::snprintf(tail, sizeof tail, "  %-14s  %-21s  %s", changedList.c_str(),
                          lasted.c_str(), secondsText(previousSampleNs).c_str());
            return text + tail + "\n";
        }
        case Format::Csv: {
            std::string text = time + "," + secondsText(atNs) + "," + hexByte(value);
            for (const PinRow& row : kPinTable) text += bitSet(value, row) ? ",1" : ",0";
            if (m_levels) {
                for (const PinRow& row : kPinTable) text += levelHigh(value, row) ? ",H" : ",L";
            }
            text += "," + changedList + ",";
            if (previousNs) {
                text += millisecondsText(*previousNs) + (previousSinceStart ? ",1," : ",0,") +
                        secondsText(previousSampleNs) + ",change";
            } else {
                text += ",,,state";
            }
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
            if (previousNs) {
                text += std::string{",\"previous_since_start\":"} +
                        (previousSinceStart ? "true" : "false");
                text += ",\"previous_sample_seconds\":" + secondsText(previousSampleNs);
            }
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
            text.append(csvLineColumns(m_levels) - 1, ',');
            return text + ",10,,," + secondsText(m_sampleBeforeLastNs) + ",pulses\n";
        }
        case Format::Jsonl:
            return "{\"kind\":\"pulses\",\"time\":\"" + time +
                   "\",\"seconds\":" + secondsText(atNs) +
                   ",\"previous_sample_seconds\":" + secondsText(m_sampleBeforeLastNs) +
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
                           ",\"samples_per_second\":" + perSecond(run) +
                           ",\"interval_median_us\":" + microsecondsText(run.intervalMedianNs) +
                           ",\"interval_p99_us\":" + microsecondsText(run.intervalP99Ns) +
                           ",\"interval_max_us\":" + microsecondsText(run.intervalMaxNs) +
                           ",\"gaps\":" + std::to_string(run.gaps) +
                           ",\"gap_threshold_us\":" + microsecondsText(run.gapThresholdNs) +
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
                       base::counted(run.samples, "sample", "samples") + " (" + perSecond(run) +
                       " a second), " + base::counted(m_changes, "change", "changes") + ", " +
                       base::counted(run.failedReads, "failed read", "failed reads") + "\n";
    text += "# from sample to sample: median " + durationText(run.intervalMedianNs) +
            ", 99th percentile " + durationText(run.intervalP99Ns) +
            " (each within 0.8 %), largest " + durationText(run.intervalMaxNs) + "; " +
            base::counted(run.gaps, "gap", "gaps") + " (longer than " +
            durationText(run.gapThresholdNs) + ": changes inside may be lost)\n";
    text +=
        "# shortest high and low are whole spells between two changes, at the line's level "
        "(pin 11, Busy, is high while bit 7 reads 0)\n";
    for (std::size_t i = 0; i < kPinTable.size(); ++i) {
        const LineStats& line = m_lines[i];
        char row[256];
        std::snprintf(
            row, sizeof row,
            "# pin %d (%s): %s, shortest high %s, shortest low %s, "
            "last change %s",
            kPinTable[i].pin, kPinTable[i].line,
            base::counted(line.changes, "change", "changes").c_str(),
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
