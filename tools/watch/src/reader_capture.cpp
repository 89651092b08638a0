// SPDX-License-Identifier: MIT
// Reading a port reader's stream of events into this process's buffer.
#include "watch/reader_capture.h"

#include <algorithm>
#include <cstring>

#include "base/clock.h"

namespace watch {
namespace {

constexpr std::size_t kReceivedBytes = sizeof(stream::Header) + stream::kLongestPayload;
// How long one wait for the reader lasts: a stop request is passed on that soon.
constexpr int kWaitMs = static_cast<int>(kLookEveryNs / base::kMillisecondNs);
// How long past its longest usual silence (its period, or the time between two looks) the reader
// may send nothing before it is taken for gone; and after a stop request, before its figures.
constexpr std::int64_t kSilenceNs = base::kSecondNs;

}  // namespace

ReaderCapture::ReaderCapture(port::ReaderWorkLink& link, EventBuffer& buffer, std::int64_t startNs,
                             std::int64_t periodNs, const volatile std::sig_atomic_t* stopFlag)
    : CaptureSource(stopFlag),
      m_link(link),
      m_store(buffer),
      m_startNs(startNs),
      m_silentAfterNs(std::max(periodNs, kLookEveryNs) + kSilenceNs),
      m_received(new std::byte[kReceivedBytes]) {}

void ReaderCapture::run() {
    const stream::Start start{m_startNs};
    if (!m_link.send(&start, sizeof start)) return lose("; it could not be told to start");
    std::int64_t heardNs = base::monotonicNs();
    std::int64_t askedNs = 0;  // when it was asked to stop; 0: not yet
    while (!m_done) {
        if (askedNs == 0 && stopped()) {
            m_link.askToStop();
            askedNs = base::monotonicNs();
        }
        const auto received =
            m_link.receive(m_received.get() + m_held, kReceivedBytes - m_held, kWaitMs);
        if (!received || received->ended) return lose("");
        const std::int64_t now = base::monotonicNs();
        if (received->bytes != 0) {
            heardNs = now;
            m_held += received->bytes;
            if (!takeMessages()) return lose("; it sent what is no message of quorin-watch's");
            if (m_done) break;
        }
        if (askedNs != 0 && now - askedNs > kSilenceNs) {
            // Sending or not, its figures have not come: it did not take the stop.
            return lose("; it had not ended " + base::secondsText(now - askedNs) +
                        " s after it was asked to stop");
        }
        if (now - heardNs > m_silentAfterNs) {
            return lose("; it had sent nothing for " + base::secondsText(now - heardNs) + " s");
        }
    }
}

bool ReaderCapture::takeMessages() {
    std::size_t at = 0;
    while (!m_done && m_held - at >= sizeof(stream::Header)) {
        stream::Header header;
        std::memcpy(&header, m_received.get() + at, sizeof header);
        if (header.bytes > stream::kLongestPayload) return false;
        if (m_held - at - sizeof header < header.bytes) break;  // the rest is on its way
        const std::byte* payload = m_received.get() + at + sizeof header;
        switch (header.kind) {
            case stream::Kind::Events:
                if (header.bytes % sizeof(CaptureEvent) != 0) return false;
                takeEvents(payload, header.bytes);
                break;
            case stream::Kind::Progress: {
                if (header.bytes != sizeof(stream::Progress)) return false;
                stream::Progress progress;
                std::memcpy(&progress, payload, sizeof progress);
                takeProgress(progress);
                break;
            }
            case stream::Kind::Finished: {
                if (header.bytes != sizeof(stream::Finished)) return false;
                stream::Finished finished;
                std::memcpy(&finished, payload, sizeof finished);
                takeFinished(finished);
                break;
            }
            default:
                return false;
        }
        at += sizeof header + header.bytes;
    }
    std::memmove(m_received.get(), m_received.get() + at, m_held - at);
    m_held -= at;
    return true;
}

void ReaderCapture::takeEvents(const std::byte* payload, std::uint32_t bytes) {
    for (std::uint32_t at = 0; at < bytes; at += sizeof(CaptureEvent)) {
        CaptureEvent event;
        std::memcpy(&event, payload + at, sizeof event);
        m_store.store(event, m_lastValue);
        switch (event.kind) {
            case CaptureEvent::Kind::State:
            case CaptureEvent::Kind::Change:
            case CaptureEvent::Kind::Overflow:
                m_lastValue = event.value;
                break;
            default:
                break;
        }
    }
}

void ReaderCapture::takeProgress(const stream::Progress& progress) {
    if (progress.settled != 0 && !m_settled.load(std::memory_order_relaxed)) {
        m_gapNs.store(progress.gapThresholdNs, std::memory_order_relaxed);
        m_usualNs.store(progress.usualIntervalNs, std::memory_order_relaxed);
        m_settled.store(true, std::memory_order_release);
    }
    // After the events before it: whoever sees this time sees them.
    m_latestNs.store(progress.latestNs, std::memory_order_release);
}

void ReaderCapture::takeFinished(const stream::Finished& finished) {
    m_figures = finished.figures;
    m_figures.overflows += m_store.overflows();
    m_figures.droppedEvents += m_store.droppedEvents();
    m_figures.droppedChanges += m_store.droppedChanges();
    // Dropped here at the end, or in the reader's full pipe, or both: one record spans them.
    m_openOverflow = m_store.openOverflow(m_figures.elapsedNs, m_lastValue);
    if (finished.overflowOpen != 0) {
        if (m_openOverflow) {
            m_openOverflow->count += finished.openOverflow.count;
            m_openOverflow->sinceNs =
                std::min(m_openOverflow->sinceNs, finished.openOverflow.sinceNs);
        } else {
            m_openOverflow = finished.openOverflow;
        }
    }
    m_done = true;
    m_finished.store(true, std::memory_order_release);
}

void ReaderCapture::lose(const std::string& why) {
    m_lostWhy = m_link.endReader() + why;
    m_figures.elapsedNs = m_latestNs.load(std::memory_order_relaxed);
    m_figures.gapThresholdNs = m_gapNs.load(std::memory_order_relaxed);
    m_done = true;
    m_finished.store(true, std::memory_order_release);
}

}  // namespace watch
