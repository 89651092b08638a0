// SPDX-License-Identifier: MIT
// The record as JSON Lines: one object a line, its "kind" saying which.
#include <cstdio>

#include "base/clock.h"
#include "base/escaping.h"
#include "base/numbers.h"
#include "watch/record_words.h"
#include "watch/record_writer.h"
#include "watch/sampler.h"
#include "watched_bits.h"

namespace watch {
namespace {

using base::jsonString;
using base::microsecondsText;
using base::millisecondsText;
using base::secondsText;

// A JSON number of milliseconds: whole ones as such ("period_ms":2, as records always had it).
std::string periodMsJson(std::int64_t ns) {
    if (ns % 1'000'000 == 0) return std::to_string(ns / 1'000'000);
    char text[40];
    std::snprintf(text, sizeof text, "%.6g", static_cast<double>(ns) / 1e6);
    return text;
}

std::string msOrNull(const SpellWidths& spells, std::int64_t ns) {
    return spells.count() == 0 ? std::string{"null"} : millisecondsText(ns);
}

const char* edgeName(Edge edge) {
    return edge == Edge::Rise ? "rise" : edge == Edge::Fall ? "fall" : "change";
}

// ,"trigger":{"pin":15,"edge":"fall","before_ms":100,"after_ms":100,"once":false}, or nothing.
std::string triggerJson(const PortHeader& port) {
    if (!port.trigger) return {};
    const Trigger& trigger = *port.trigger;
    return ",\"trigger\":{\"pin\":" + std::to_string(kPinTable[trigger.row].pin) + ",\"edge\":\"" +
           edgeName(trigger.edge) + "\",\"before_ms\":" + millisecondsText(trigger.beforeNs) +
           ",\"after_ms\":" + millisecondsText(trigger.afterNs) +
           ",\"once\":" + (trigger.once ? "true" : "false") + "}";
}

class JsonlWriter final : public RecordWriter {
  public:
    explicit JsonlWriter(const WriterSettings& settings)
        : m_settings(settings), m_clock(settings.startRealtimeNs) {}

    void header(const PortHeader& port, std::string& out) override {
        out += "{\"kind\":\"header\",\"program\":" + jsonString(port.program) +
               ",\"port\":" + jsonString(port.port) + ",\"status_register\":" +
               (port.statusPort == 0 ? std::string{"null"}
                                     : '"' + base::hexNumber(port.statusPort) + '"') +
               ",\"via\":" + jsonString(port.method) +
               ",\"period_ms\":" + periodMsJson(port.periodNs) +
               ",\"period_ns\":" + std::to_string(port.periodNs) + ",\"started\":\"" +
               isoTime(m_settings.startRealtimeNs) +
               "\",\"gap_threshold_us\":" + microsecondsText(port.gapThresholdNs) +
               ",\"pulse_guarantee_us\":" +
               microsecondsText(pulseGuaranteeNs(port.gapThresholdNs, port.usualIntervalNs)) +
               triggerJson(port) + ",\"pin10_interrupt\":" +
               (port.pin10.irq
                    ? std::to_string(*port.pin10.irq)
                    : "null,\"pin10_sampled_only\":" + jsonString(port.pin10.sampledOnlyWhy)) +
               "}\n";
    }

    void state(const StateLine& line, std::string& out) override {
        begin("state", line.atNs, out);
        registerAndPins(line.value, out);
        out += ",\"changed\":[],\"previous_ms\":null}\n";
    }

    void change(const ChangeLine& line, std::string& out) override {
        begin("change", line.atNs, out);
        registerAndPins(line.value, out);
        out += ",\"changed\":[" + changedList(line.changedMask, ",") +
               "],\"previous_ms\":" + millisecondsText(line.lastedNs) +
               ",\"previous_since_start\":" + (line.lastedAtLeast ? "true" : "false") +
               ",\"previous_sample_seconds\":" + secondsText(line.previousSampleNs) + "}\n";
    }

    void gap(const GapLine& line, std::string& out) override {
        begin("gap", line.toNs, out);
        out += ",\"previous_sample_seconds\":" + secondsText(line.fromNs) +
               ",\"gap_ms\":" + millisecondsText(line.toNs - line.fromNs) + "}\n";
    }

    void pulses(const PulsesLine& line, std::string& out) override {
        begin("pulses", line.atNs, out);
        out += ",\"previous_sample_seconds\":" + secondsText(line.previousSampleNs) +
               ",\"pin\":10,\"count\":" + std::to_string(line.count) + "}\n";
    }

    void overflow(const OverflowLine& line, std::string& out) override {
        begin("overflow", line.toNs, out);
        out += ",\"previous_sample_seconds\":" + secondsText(line.fromNs) +
               ",\"overflow_ms\":" + millisecondsText(line.toNs - line.fromNs) +
               ",\"changes_dropped\":" + std::to_string(line.dropped) + ",\"register\":\"" +
               base::hexByte(line.value) + "\"}\n";
    }

    void window(const WindowLine& line, std::string& out) override {
        if (!line.opens) {
            begin("window_end", line.atNs, out);
            out += ",\"triggers\":" + std::to_string(line.firings) + "}\n";
            return;
        }
        begin("window", line.atNs, out);
        registerAndPins(line.value, out);
        out += "}\n";
    }

    void trigger(const TriggerLine& line, std::string& out) override {
        begin("trigger", line.atNs, out);
        out += ",\"pin\":" + std::to_string(kPinTable[line.row].pin) + ",\"edge\":\"" +
               edgeName(line.edge) + "\",\"high\":" + (line.high ? "true" : "false") + "}\n";
    }

    std::string summary(const Summary& summary) override {
        const RunFigures& run = summary.run;
        std::string text = "{\"kind\":\"summary\",\"seconds\":" + secondsText(run.elapsedNs) +
                           ",\"samples\":" + std::to_string(run.samples) +
                           ",\"failed_reads\":" + std::to_string(run.failedReads) +
                           ",\"samples_per_second\":" + perSecond(run) +
                           ",\"interval_median_us\":" + microsecondsText(run.intervalMedianNs) +
                           ",\"interval_p99_us\":" + microsecondsText(run.intervalP99Ns) +
                           ",\"interval_max_us\":" + microsecondsText(run.intervalMaxNs) +
                           ",\"gaps\":" + std::to_string(run.gaps) +
                           ",\"gap_threshold_us\":" + microsecondsText(run.gapThresholdNs);
        text += ",\"pulse_guarantee_us\":" +
                microsecondsText(pulseGuaranteeNs(run.gapThresholdNs, run.usualIntervalNs));
        text += ",\"changes\":" + std::to_string(summary.changes);
        text += ",\"changes_dropped\":" + std::to_string(run.changesDropped);
        text += ",\"overflows\":" + std::to_string(run.overflows);
        text += ",\"changes_waiting\":" + std::to_string(run.changesWaiting);
        text += ",\"buffer_bytes\":" + std::to_string(run.bufferBytes);
        text += ",\"buffer_peak_bytes\":" + std::to_string(run.bufferPeakBytes);
        if (run.triggered) text += ",\"triggers\":" + std::to_string(run.triggers);
        text += ",\"lines\":{";
        for (std::size_t i = 0; i < kPinTable.size(); ++i) {
            const LineMeasures& line = summary.lines[i];
            // Appended piece by piece: one long chain of temporaries trips GCC 12's -Wrestrict
            // at -O3.
            text += i ? ",\"" : "\"";
            text += std::to_string(kPinTable[i].pin);
            text += "\":{\"line\":\"";
            text += kPinTable[i].line;
            text += "\",\"changes\":" + std::to_string(line.changes);
            char rate[40];
            std::snprintf(rate, sizeof rate, "%.3f", edgesPerSecond(line, run.elapsedNs));
            text += ",\"edges_per_second\":";
            text += rate;
            for (const auto& [name, spells] :
                 {std::pair<const char*, const SpellWidths*>{"high", &line.high},
                  {"low", &line.low}}) {
                const std::string level = name;
                text += ",\"" + level + "_pulses\":" + std::to_string(spells->count());
                text += ",\"shortest_" + level + "_ms\":" + msOrNull(*spells, spells->shortest());
                text += ",\"median_" + level + "_ms\":" + msOrNull(*spells, spells->median());
                text += ",\"longest_" + level + "_ms\":" + msOrNull(*spells, spells->longest());
            }
            text += ",\"last_change\":";
            if (line.lastChangeNs) {
                text += '"';
                text += isoTime(m_settings.startRealtimeNs + *line.lastChangeNs);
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

  private:
    void begin(const char* kind, std::int64_t atNs, std::string& out) {
        out += "{\"kind\":\"";
        out += kind;
        out += "\",\"time\":\"";
        out += m_clock.at(atNs);
        out += "\",\"seconds\":";
        out += secondsText(atNs);
    }

    void registerAndPins(std::uint8_t value, std::string& out) const {
        out += ",\"register\":\"" + base::hexByte(value) + "\",\"pins\":{";
        for (std::size_t i = 0; i < kPinTable.size(); ++i) {
            out += (i ? ",\"" : "\"") + std::to_string(kPinTable[i].pin) +
                   "\":" + (bitSet(value, kPinTable[i]) ? "1" : "0");
        }
        out += "}";
        if (!m_settings.levels) return;
        out += ",\"levels\":{";
        for (std::size_t i = 0; i < kPinTable.size(); ++i) {
            out += (i ? ",\"" : "\"") + std::to_string(kPinTable[i].pin) +
                   "\":" + (levelHigh(value, kPinTable[i]) ? "\"H\"" : "\"L\"");
        }
        out += "}";
    }

    WriterSettings m_settings;
    IsoClock m_clock;
};

}  // namespace

std::unique_ptr<RecordWriter> jsonlWriter(const WriterSettings& settings) {
    return std::make_unique<JsonlWriter>(settings);
}

}  // namespace watch
