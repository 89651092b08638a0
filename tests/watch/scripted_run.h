// SPDX-License-Identifier: MIT
// A scripted run written through the Recorder with every kind of line quorin-watch writes: the
// header, the state at start, changes, gaps, Pin 10 pulses counted by interrupt and the summary.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "watch/record.h"

namespace watch::testing {

// 2026-03-01T14:03:12.000000 UTC.
inline constexpr std::int64_t kScriptStartNs = 1'772'373'792LL * 1'000'000'000;

struct ScriptEvent {
    enum class Kind { Sample, Gap, Pulses } kind;
    std::int64_t atNs;      // the sample's time; a gap's start
    std::int64_t argument;  // the register value; a gap's end; the pulses counted
};

// Sampled every 2 ms on a port whose Pin 10 is counted by interrupt. A gap comes before the first
// change, pulses with a sample that changes nothing and with one that changes pin 10, a gap that
// hides no change, and bits 0 to 2 change on their own (not watched).
inline const std::vector<ScriptEvent>& scriptEvents() {
    using K = ScriptEvent::Kind;
    constexpr std::int64_t ms = 1'000'000;
    static const std::vector<ScriptEvent> events = {
        {K::Sample, 0, 0x58},       {K::Sample, 2 * ms, 0x58},  {K::Gap, 2 * ms, 40 * ms},
        {K::Sample, 40 * ms, 0x18}, {K::Sample, 42 * ms, 0x18}, {K::Pulses, 42 * ms, 3},
        {K::Sample, 44 * ms, 0x38}, {K::Sample, 46 * ms, 0x3F}, {K::Gap, 46 * ms, 80 * ms},
        {K::Sample, 80 * ms, 0x38}, {K::Sample, 82 * ms, 0xF8}, {K::Pulses, 82 * ms, 1},
        {K::Sample, 84 * ms, 0xF8}, {K::Sample, 86 * ms, 0x08}, {K::Sample, 88 * ms, 0x08},
    };
    return events;
}

// The states a replay of the run writes, in any format: the sampled ones, from the first, without
// the pulses (counted, not seen).
inline std::vector<std::pair<std::int64_t, unsigned>> scriptedStates() {
    return {
        {0, 0x58}, {40'000'000, 0x18}, {44'000'000, 0x38}, {82'000'000, 0xF8}, {86'000'000, 0x08}};
}

inline constexpr std::int64_t kScriptEndNs = 90'000'000;

// The whole record in `format`: what quorin-watch writes on standard output, CSV's note and
// summary (its standard error) left out.
inline std::string scriptedRun(Format format, bool levels) {
    Recorder recorder(format, levels, kScriptStartNs, 2'000'000);
    std::string out =
        recorder.header({"quorin-watch 1.0", "LPT1", 0x379, "/dev/parport0", 2'000'000, {7, {}}});
    RunFigures run;
    for (const ScriptEvent& event : scriptEvents()) {
        switch (event.kind) {
            case ScriptEvent::Kind::Sample:
                out += recorder.sample(event.atNs, static_cast<std::uint8_t>(event.argument));
                ++run.samples;
                break;
            case ScriptEvent::Kind::Gap:
                out += recorder.gap(event.atNs, event.argument);
                ++run.gaps;
                break;
            case ScriptEvent::Kind::Pulses:
                out += recorder.pulses(event.atNs, static_cast<unsigned long>(event.argument));
                break;
        }
    }
    run.gapThresholdNs = 8'000'000;
    run.elapsedNs = kScriptEndNs;
    if (format != Format::Csv) out += recorder.summary(run);
    return out;
}

}  // namespace watch::testing
