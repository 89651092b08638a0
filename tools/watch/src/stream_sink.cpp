// SPDX-License-Identifier: MIT
// Sending the sampler's events on through a port reader's answer pipe.
#include "watch/stream_sink.h"

#include <cstring>

#include "base/clock.h"

namespace watch {
namespace {

// How long the last messages wait between tries while the pipe is full.
constexpr std::int64_t kRetryNs = 1'000'000;

}  // namespace

std::size_t StreamSink::eventBytes(std::size_t events) const {
    return events * sizeof(CaptureEvent) + (m_eventsAt == kNone ? sizeof(stream::Header) : 0);
}

bool StreamSink::push(const CaptureEvent& event) {
    if (m_failed) return false;
    if (!fits(eventBytes(1))) {
        send();
        if (!fits(eventBytes(1))) return false;
    }
    if (m_eventsAt == kNone) {
        m_eventsAt = m_used;
        append(stream::Kind::Events, nullptr, 0);
    }
    std::memcpy(m_held.data() + m_used, &event, sizeof event);
    m_used += sizeof event;
    stream::Header header;
    std::memcpy(&header, m_held.data() + m_eventsAt, sizeof header);
    header.bytes += sizeof event;
    std::memcpy(m_held.data() + m_eventsAt, &header, sizeof header);
    return true;
}

bool StreamSink::roomForTwo() const { return !m_failed && fits(eventBytes(2)); }

void StreamSink::look(const SamplerProgress& progress) {
    if (m_used == 0 && progress.settled == m_toldSettled &&
        progress.latestNs - m_toldNs < kLookEveryNs)
        return;
    const stream::Progress told{progress.latestNs,
                                progress.gapThresholdNs,
                                progress.usualIntervalNs,
                                static_cast<std::uint8_t>(progress.settled ? 1 : 0),
                                {}};
    if (!fits(sizeof(stream::Header) + sizeof told)) send();
    if (fits(sizeof(stream::Header) + sizeof told)) {
        append(stream::Kind::Progress, &told, sizeof told);
        m_toldNs = progress.latestNs;
        m_toldSettled = progress.settled;
    }
    send();
}

void StreamSink::finish(const SamplerProgress& progress, const SamplerFigures& figures,
                        const std::optional<CaptureEvent>& openOverflow) {
    const stream::Progress told{progress.latestNs,
                                progress.gapThresholdNs,
                                progress.usualIntervalNs,
                                static_cast<std::uint8_t>(progress.settled ? 1 : 0),
                                {}};
    appendWaiting(stream::Kind::Progress, &told, sizeof told);
    stream::Finished finished{};
    finished.figures = figures;
    if (openOverflow) {
        finished.openOverflow = *openOverflow;
        finished.overflowOpen = 1;
    }
    appendWaiting(stream::Kind::Finished, &finished, sizeof finished);
    while (m_used != 0 && !m_failed) {
        send();
        if (m_used != 0) base::sleepTowards(base::monotonicNs() + kRetryNs);
    }
}

void StreamSink::append(stream::Kind kind, const void* payload, std::uint32_t bytes) {
    const stream::Header header{kind, bytes};
    std::memcpy(m_held.data() + m_used, &header, sizeof header);
    m_used += sizeof header;
    if (bytes != 0) std::memcpy(m_held.data() + m_used, payload, bytes);
    m_used += bytes;
}

void StreamSink::appendWaiting(stream::Kind kind, const void* payload, std::uint32_t bytes) {
    while (!fits(sizeof(stream::Header) + bytes)) {
        send();
        if (m_failed) return;
        if (!fits(sizeof(stream::Header) + bytes))
            base::sleepTowards(base::monotonicNs() + kRetryNs);
    }
    append(kind, payload, bytes);
}

void StreamSink::send() {
    m_eventsAt = kNone;
    std::size_t sent = 0;
    while (sent < m_used && !m_failed) {
        const base::SystemResult<std::size_t> taken =
            m_channel.sendSome(m_held.data() + sent, m_used - sent);
        if (!taken) {
            m_failed = true;
        } else if (*taken == 0) {
            break;  // the pipe is full: the rest waits here
        } else {
            sent += *taken;
        }
    }
    if (m_failed) {
        m_used = 0;
        return;
    }
    std::memmove(m_held.data(), m_held.data() + sent, m_used - sent);
    m_used -= sent;
}

}  // namespace watch
