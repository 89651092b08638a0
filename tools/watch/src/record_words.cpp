// SPDX-License-Identifier: MIT
// The words the record's formats share.
#include "watch/record_words.h"

#include <cstdio>
#include <ctime>

#include "base/clock.h"
#include "base/escaping.h"
#include "base/numbers.h"
#include "pin_table.h"
#include "watch/options.h"
#include "watch/sampler.h"

namespace watch {
namespace {

using base::hexNumber;
using base::kSecondNs;
using base::microsecondsText;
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

// "2 (shortest 2.000 ms, median 4.000 ms, longest 6.000 ms)", or "0".
std::string spellsText(const SpellWidths& spells) {
    std::string text = std::to_string(spells.count());
    if (spells.count() == 0) return text;
    return text + " (shortest " + durationText(spells.shortest()) + ", median " +
           durationText(spells.median()) + ", longest " + durationText(spells.longest()) + ")";
}

void splitLocal(std::int64_t seconds, std::string& date, std::string& zone) {
    const base::LocalTime local = base::localTime(seconds);
    char stamp[40];
    ::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &local.fields);
    const long offset = local.utcOffsetS < 0 ? -local.utcOffsetS : local.utcOffsetS;
    char text[48];
    std::snprintf(text, sizeof text, "%c%02ld:%02ld", local.utcOffsetS < 0 ? '-' : '+',
                  offset / 3600, offset % 3600 / 60);
    date = stamp;
    zone = text;
}

std::string withMicros(const std::string& date, std::int64_t realtimeNs, const std::string& zone) {
    char micros[32];
    std::snprintf(micros, sizeof micros, ".%06ld",
                  static_cast<long>((realtimeNs % kSecondNs) / 1000));
    return date + micros + zone;
}

}  // namespace

std::string isoTime(std::int64_t realtimeNs) {
    std::string date;
    std::string zone;
    splitLocal(realtimeNs / kSecondNs, date, zone);
    return withMicros(date, realtimeNs, zone);
}

const std::string& IsoClock::at(std::int64_t sinceStartNs) {
    const std::int64_t realtimeNs = m_startNs + sinceStartNs;
    const std::int64_t second = realtimeNs / kSecondNs;
    if (second != m_second) {
        m_second = second;
        splitLocal(second, m_date, m_zone);
    }
    m_text = withMicros(m_date, realtimeNs, m_zone);
    return m_text;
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

std::string describePin10(const port::PulseCounting& pin10) {
    if (pin10.irq) {
        return "Pin 10 is counted by interrupt (irq " + std::to_string(*pin10.irq) +
               "): pulses between samples are recorded";
    }
    return "Pin 10 is sampled only: " + printableText(pin10.sampledOnlyWhy);
}

std::string guaranteeText(std::int64_t gapNs, std::int64_t usualNs) {
    return "a pulse of " + durationText(pulseGuaranteeNs(gapNs, usualNs)) +
           " or longer is either recorded or inside a recorded gap";
}

std::string durationText(std::int64_t ns) {
    return ns < 1'000'000 ? microsecondsText(ns) + " us" : millisecondsText(ns) + " ms";
}

std::string bytesText(std::size_t bytes) {
    char text[40];
    if (bytes < 1024) {
        std::snprintf(text, sizeof text, "%zu bytes", bytes);
    } else if (bytes < kMebibyte) {
        std::snprintf(text, sizeof text, "%.1f KiB", static_cast<double>(bytes) / 1024);
    } else {
        std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(bytes) / kMebibyte);
    }
    return text;
}

std::string changedList(std::uint8_t mask, const char* separator) {
    std::string list;
    for (const PinRow& row : kPinTable) {
        if ((mask & row.mask) == 0) continue;
        if (!list.empty()) list += separator;
        list += std::to_string(row.pin);
    }
    return list;
}

std::string edgeText(Edge edge, bool high) {
    if (edge == Edge::Change) return "changed";
    return high ? "rose" : "fell";
}

std::string perSecond(const RunFigures& run) {
    if (run.elapsedNs <= 0) return "0";
    char text[40];
    std::snprintf(text, sizeof text, "%.0f",
                  static_cast<double>(run.samples) * 1e9 / static_cast<double>(run.elapsedNs));
    return text;
}

std::string triggerText(const Trigger& trigger) {
    const char* edge = trigger.edge == Edge::Rise   ? "rise"
                       : trigger.edge == Edge::Fall ? "fall"
                                                    : "change";
    return std::string{"only the windows around each "} + edge + " of pin " +
           std::to_string(kPinTable[trigger.row].pin) + " are recorded, from " +
           durationText(trigger.beforeNs) + " before it to " + durationText(trigger.afterNs) +
           " after the last in a window" + (trigger.once ? ", the first window only" : "");
}

std::string summaryText(const Summary& summary, std::int64_t startRealtimeNs) {
    const RunFigures& run = summary.run;
    std::string text = "# summary: " + secondsText(run.elapsedNs) + " s, " +
                       base::counted(run.samples, "sample", "samples") + " (" + perSecond(run) +
                       " a second), " + base::counted(summary.changes, "change", "changes") + ", " +
                       base::counted(run.failedReads, "failed read", "failed reads") + "\n";
    text +=
        "# from sample to sample: median " + durationText(run.intervalMedianNs) +
        ", 99th percentile " + durationText(run.intervalP99Ns) + " (each within 0.8 %), largest " +
        durationText(run.intervalMaxNs) + "; " + std::to_string(run.gaps) +
        (run.gaps == 1 ? " gap" : " gaps") + " (longer than " + durationText(run.gapThresholdNs) +
        ": changes inside may be lost): " + guaranteeText(run.gapThresholdNs, run.usualIntervalNs) +
        "\n";
    text += "# buffer: " + bytesText(run.bufferBytes) + ", at most " +
            bytesText(run.bufferPeakBytes) + " held";
    if (run.overflows != 0) {
        text += "; full " + base::counted(run.overflows, "time", "times") + ": " +
                base::counted(run.changesDropped, "change", "changes") + " not recorded";
    }
    if (run.changesWaiting != 0) {
        text += "; " + base::counted(run.changesWaiting, "change", "changes") +
                " stored but not written (the output stopped taking them)";
    }
    text += "\n";
    if (run.triggers != 0 || run.triggered) {
        text += "# trigger: " + base::counted(run.triggers, "firing", "firings") + "\n";
    }
    text +=
        "# high and low are whole spells between two changes, at the line's level (pin 11, Busy, "
        "is high while bit 7 reads 0), medians within 1.6 %\n";
    for (std::size_t i = 0; i < kPinTable.size(); ++i) {
        const LineMeasures& line = summary.lines[i];
        char rate[40];
        std::snprintf(rate, sizeof rate, "%.3f", edgesPerSecond(line, run.elapsedNs));
        text += "# pin " + std::to_string(kPinTable[i].pin) + " (" + kPinTable[i].line +
                "): " + base::counted(line.changes, "change", "changes") + ", " + rate +
                " a second; high " + spellsText(line.high) + ", low " + spellsText(line.low) +
                "; last change ";
        text += line.lastChangeNs ? isoTime(startRealtimeNs + *line.lastChangeNs) + " (" +
                                        secondsText(*line.lastChangeNs) + " s)"
                                  : "-";
        text += "\n";
    }
    return text;
}

}  // namespace watch
