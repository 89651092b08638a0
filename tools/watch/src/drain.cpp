// SPDX-License-Identifier: MIT
// Draining the event buffer into the record, a batch at a time.
#include "watch/drain.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "base/clock.h"

namespace watch {
namespace {

// A batch's size: many lines to a write, and still a few milliseconds of formatting at most.
constexpr std::size_t kBatchBytes = 64 * 1024;

}  // namespace

Ending endingOf(const OutputEnded& ended) {
    switch (ended.why) {
        case OutputEnded::Why::ReaderGone:
            return Ending::OutputClosed;
        case OutputEnded::Why::StopRequested:
            return Ending::Stopped;
        case OutputEnded::Why::WriteFailed:
            break;
    }
    return Ending::OutputFailed;
}

Drain::Drain(EventBuffer& buffer, CaptureSource& sampler, Recorder& recorder, RecordOutput& out,
             const port::StatusRegister& reg, port::FailureSink tell,
             const std::optional<Trigger>& trigger, std::int64_t wakeNs)
    : m_buffer(buffer),
      m_sampler(sampler),
      m_recorder(recorder),
      m_out(out),
      m_reg(reg),
      m_tell(std::move(tell)),
      m_wakeNs(wakeNs),
      m_failures(
          "quorin-watch", m_tell,
          [this] {
              return std::chrono::steady_clock::time_point{} + std::chrono::nanoseconds{m_reportNs};
          },
          port::ReadFailureReport::Recovery::Told) {
    if (trigger) m_filter = std::make_unique<TriggerFilter>(*trigger, m_buffer, m_recorder);
}

void Drain::take(const CaptureEvent& event) {
    switch (event.kind) {
        case CaptureEvent::Kind::ReadFailed:
            m_readsFailing = true;
            m_reportNs = event.atNs;
            m_failures.readFailed(
                m_reg.describeFailure({static_cast<port::ReadFailure::Kind>(event.detail),
                                       static_cast<int>(event.count)}));
            break;
        case CaptureEvent::Kind::ReadsWork:
            m_readsFailing = false;
            m_reportNs = event.atNs;
            m_failures.readWorked();
            break;
        case CaptureEvent::Kind::CountFailed:
            m_tell("quorin-watch: " + m_sampler.countFailure() +
                   "; Pin 10 is sampled only from here on");
            break;
        default:
            if (m_filter) break;
            m_recorder.event(event, m_batch);
            if (event.kind == CaptureEvent::Kind::Change) m_changeEnds.push_back(m_batch.size());
            return;
    }
    // The filter holds every event, in order, whatever its kind.
    if (m_filter) m_filter->take(event, m_batch, m_changeEnds);
}

DrainResult Drain::run() {
    bool overflowTold = false;
    for (;;) {
        // Looked at first: every event it stored before it finished, or before that sample, is
        // readable after.
        const bool samplerDone = m_sampler.finished();
        const std::int64_t sampledUpTo = m_sampler.latestSampleNs();
        m_buffer.prepare();
        m_batch.clear();
        m_changeEnds.clear();
        while (m_batch.size() < kBatchBytes) {
            const CaptureEvent* event = m_buffer.next();
            if (event == nullptr) break;
            take(*event);
        }
        const bool drained = m_buffer.nextToRead() == m_buffer.published();
        if (m_filter) {
            if (drained) m_filter->sampledUpTo(sampledUpTo, m_batch);
            // --trigger-once: its window is written; the sampler has no more to do.
            if (m_filter->done()) m_sampler.requestStop();
            if (samplerDone && drained) m_filter->finish(m_sampler.figures().elapsedNs, m_batch);
        }
        m_buffer.release(m_filter ? m_filter->keepFrom() : m_buffer.nextToRead());
        // The buffer was full when the sampler ended: that overflow's record comes last.
        if (samplerDone && drained && !overflowTold && m_sampler.openOverflow()) {
            overflowTold = true;
            const CaptureEvent& overflow = *m_sampler.openOverflow();
            if (m_filter) {
                m_recorder.event(overflow, m_batch, false);
            } else {
                take(overflow);
            }
        }
        if (!m_readsFailing) {
            m_reportNs = sampledUpTo;
            m_failures.readWorked();
        }
        if (!m_batch.empty()) {
            if (OutputResult wrote = m_out.write(m_batch); !wrote)
                return endedByOutput(wrote.failure());
        }
        writeSecond();
        if (samplerDone && drained) {
            const bool limit = m_sampler.figures().limitReached || (m_filter && m_filter->done());
            return {limit ? Ending::Limit : Ending::Stopped, 0, m_changesUnpublished};
        }
        if (drained) {
            if (OutputResult idled = m_out.idle(m_wakeNs); !idled)
                return endedByOutput(idled.failure());
        }
    }
}

void Drain::writeSecond() {
    if (m_second == nullptr) return;
    const std::string mirrored = m_recorder.takeMirrored();
    // The mirror holds the batch's changes: one record each, as the batch does.
    if (!mirrored.empty() && !m_second->write(mirrored).ok())
        m_changesUnpublished += m_changeEnds.size();
}

DrainResult Drain::endedByOutput(const OutputEnded& ended) {
    m_sampler.requestStop();
    while (!m_sampler.finished()) base::sleepTowards(base::monotonicNs() + 1'000'000);
    DrainResult result;
    result.changesUnpublished = m_changesUnpublished;
    result.ending = endingOf(ended);
    // What the output did not take: the batch's changes past what was written, and the changes
    // still in the buffer.
    result.changesWaiting = static_cast<unsigned long long>(
        std::count_if(m_changeEnds.begin(), m_changeEnds.end(),
                      [this](std::size_t end) { return end > m_out.written(); }));
    while (const CaptureEvent* event = m_buffer.next()) {
        if (event->kind == CaptureEvent::Kind::Change) ++result.changesWaiting;
    }
    return result;
}

}  // namespace watch
