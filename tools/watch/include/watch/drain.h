// SPDX-License-Identifier: MIT
// The writer's side of a watch: takes the sampler's events from the buffer, has them formatted,
// writes them in batches (many lines to a write), keeps the buffer ready for the sampler, and
// tells failed reads on standard error.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "port/read_failure_report.h"
#include "port/status_register.h"
#include "watch/capture_source.h"
#include "watch/event_buffer.h"
#include "watch/line_output.h"
#include "watch/record.h"
#include "watch/trigger_filter.h"

namespace watch {

// How often the writer looks at the buffer when it has found it empty: what a change waits at
// most before it is written (a live viewer sees it within a frame or so).
inline constexpr std::int64_t kWriterWakeNs = 15'000'000;

enum class Ending {
    Limit,         // --count or --duration was reached, and everything stored was written
    Stopped,       // a stop request came (perhaps while a batch waited for the output)
    OutputClosed,  // the output's reader went away
    OutputFailed,  // writing failed otherwise
};

// How a watch ends when its output did.
Ending endingOf(const OutputEnded& ended);

struct DrainResult {
    Ending ending = Ending::Stopped;
    // Changes stored that were not written: the output stopped taking them.
    unsigned long long changesWaiting = 0;
    // Changes the second output (the broker, beside standard output) did not take: a stop request
    // came while it kept the writer waiting, and from then on it was given nothing.
    unsigned long long changesUnpublished = 0;
};

class Drain {
  public:
    // `tell` takes the lines for standard error (failed reads, Pin 10's count failing); `reg`
    // puts a failed read in words. With `trigger`, only the windows around its firings are
    // written, and with --trigger-once the watch ends after the first.
    Drain(EventBuffer& buffer, CaptureSource& sampler, Recorder& recorder, RecordOutput& out,
          const port::StatusRegister& reg, port::FailureSink tell,
          const std::optional<Trigger>& trigger = std::nullopt,
          std::int64_t wakeNs = kWriterWakeNs);

    // Until the sampler has ended and everything it stored is written, or the output ends it
    // (the sampler is then asked to stop, and has stopped when this returns).
    DrainResult run();
    // A second output for the recorder's mirrored record, written after `out` with each batch:
    // while it waits the events wait in the buffer; once it stopped taking them (a stop request
    // while it waited), `out` alone goes on.
    void alsoWriteTo(RecordOutput& second) { m_second = &second; }
    // What the writer does between batches and while the output keeps it waiting.
    void keepReady() { m_buffer.prepare(); }
    // With --trigger: its firings so far.
    unsigned long long firings() const { return m_filter ? m_filter->firings() : 0; }

  private:
    void take(const CaptureEvent& event);
    DrainResult endedByOutput(const OutputEnded& ended);
    void writeSecond();

    EventBuffer& m_buffer;
    CaptureSource& m_sampler;
    Recorder& m_recorder;
    RecordOutput& m_out;
    RecordOutput* m_second = nullptr;
    unsigned long long m_changesUnpublished = 0;
    const port::StatusRegister& m_reg;
    port::FailureSink m_tell;
    std::int64_t m_wakeNs;
    std::int64_t m_reportNs = 0;  // the failure report's clock: the sampler's time
    port::ReadFailureReport m_failures;
    bool m_readsFailing = false;
    std::unique_ptr<TriggerFilter> m_filter;
    std::string m_batch;
    std::vector<std::size_t> m_changeEnds;  // where each change's lines end in the batch
};

}  // namespace watch
