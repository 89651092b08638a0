// SPDX-License-Identifier: MIT
// The record: the lines' state, and the format's writer for what the events make.
#include "watch/record.h"

#include <algorithm>
#include <type_traits>

#include "watched_bits.h"

namespace watch {

Recorder::Recorder(Format format, bool levels, std::int64_t startRealtimeNs, std::int64_t periodNs,
                   bool triggered)
    : m_settings{levels, startRealtimeNs, periodNs, triggered},
      m_writer(makeRecordWriter(format, m_settings)) {}

std::string Recorder::header(const PortHeader& port) {
    std::string out;
    both([&](RecordWriter& writer, std::string& into) { writer.header(port, into); }, out);
    return out;
}

void Recorder::event(const CaptureEvent& event, std::string& out, bool written) {
    const RecordLine line = m_state.take(event);
    if (!written) return;
    both(
        [&](RecordWriter& writer, std::string& into) {
            std::visit(
                [&](const auto& kind) {
                    using Kind = std::decay_t<decltype(kind)>;
                    if constexpr (std::is_same_v<Kind, StateLine>) writer.state(kind, into);
                    if constexpr (std::is_same_v<Kind, ChangeLine>) writer.change(kind, into);
                    if constexpr (std::is_same_v<Kind, GapLine>) writer.gap(kind, into);
                    if constexpr (std::is_same_v<Kind, PulsesLine>) writer.pulses(kind, into);
                    if constexpr (std::is_same_v<Kind, OverflowLine>) writer.overflow(kind, into);
                },
                line);
        },
        out);
}

std::string Recorder::event(const CaptureEvent& event) {
    std::string out;
    this->event(event, out);
    return out;
}

void Recorder::window(bool opens, std::int64_t atNs, unsigned long firings, std::string& out) {
    const WindowLine line{opens, atNs, m_state.value(), firings};
    both([&](RecordWriter& writer, std::string& into) { writer.window(line, into); }, out);
}

void Recorder::trigger(const TriggerLine& line, std::string& out) {
    both([&](RecordWriter& writer, std::string& into) { writer.trigger(line, into); }, out);
}

std::string Recorder::sample(std::int64_t atNs, std::uint8_t value) {
    const bool first = !m_sampled;
    m_sampled = true;
    m_sampleBeforeLatestNs = m_latestSampleNs;
    m_latestSampleNs = atNs;
    if (first) return event(captureEvent(CaptureEvent::Kind::State, atNs, 0, 0, value));
    if (((value ^ m_state.value()) & kWatchedMask) == 0) return {};
    return event(captureEvent(CaptureEvent::Kind::Change, atNs, m_sampleBeforeLatestNs, 0, value));
}

std::string Recorder::gap(std::int64_t fromNs, std::int64_t toNs) {
    return event(captureEvent(CaptureEvent::Kind::Gap, toNs, fromNs));
}

std::string Recorder::pulses(std::int64_t atNs, unsigned long count) {
    if (count == 0) return {};
    // The sample before the one that counted them, whether that one was given to sample() yet
    // or comes next.
    const std::int64_t sinceNs =
        atNs == m_latestSampleNs ? m_sampleBeforeLatestNs : m_latestSampleNs;
    return event(
        captureEvent(CaptureEvent::Kind::Pulses, atNs, sinceNs, static_cast<std::uint32_t>(count)));
}

std::string Recorder::overflow(std::int64_t fromNs, std::int64_t toNs, unsigned long dropped,
                               std::uint8_t value) {
    return event(captureEvent(CaptureEvent::Kind::Overflow, toNs, fromNs,
                              static_cast<std::uint32_t>(dropped), value));
}

std::string Recorder::summary(const RunFigures& run) {
    const Summary summary{run, std::max(m_state.changes(), run.changesSeen), m_state.lines()};
    if (m_mirror) m_mirrored += m_mirror->summary(summary);
    return m_writer->summary(summary);
}

}  // namespace watch
