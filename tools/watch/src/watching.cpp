// SPDX-License-Identifier: MIT
// A watch of an opened port, from its header to its summary.
#include "watch/watching.h"
#include "base/standard_descriptors.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/clock.h"
#include "base/escaping.h"
#include "base/numbers.h"
#include "port/reader_work.h"
#include "watch/drain.h"
#include "watch/event_buffer.h"
#include "watch/published_output.h"
#include "watch/reader_capture.h"
#include "watch/record.h"
#include "watch/sampler.h"
#include "watch/sampling_thread.h"

namespace watch {
namespace {

constexpr int kStandardOutput = 1;
constexpr int kStandardError = 2;

void writeFailure(const OutputEnded& ended, LineOutput& info) {
    info.writeIfPossible(std::string{"quorin-watch: writing the output failed: "} +
                         std::strerror(ended.code) + "\n");
}

// The summary's figures: the sampler's own, and the buffer's.
RunFigures runFigures(const SamplerFigures& sampled, const BufferFigures& buffer) {
    RunFigures run;
    run.samples = sampled.samples;
    run.failedReads = sampled.failedReads;
    run.gaps = sampled.gaps;
    run.gapThresholdNs = sampled.gapThresholdNs;
    run.usualIntervalNs = sampled.usualIntervalNs;
    run.intervalMedianNs = sampled.intervalMedianNs;
    run.intervalP99Ns = sampled.intervalP99Ns;
    run.intervalMaxNs = sampled.intervalMaxNs;
    run.elapsedNs = sampled.elapsedNs;
    run.changesSeen = sampled.changes;
    run.changesDropped = sampled.droppedChanges;
    run.overflows = sampled.overflows;
    run.bufferBytes = buffer.capacityBytes;
    // The writer sees the fill when it looks; a buffer that overflowed was full between looks.
    run.bufferPeakBytes = sampled.overflows != 0
                              ? buffer.capacityBytes
                              : static_cast<std::size_t>(buffer.peakEvents) * sizeof(CaptureEvent);
    return run;
}

// The port reader process ended before its sampling did: what it sent is written, then this.
int readerLost(const CaptureSource& sampling, LineOutput& info) {
    info.writeIfPossible("quorin-watch: " + sampling.lostWhy() + "; the record ends at " +
                         base::secondsText(sampling.figures().elapsedNs) +
                         " s, without its summary\n");
    return 1;
}

}  // namespace

SamplerSettings samplerSettings(const Options& options) {
    SamplerSettings settings;
    settings.periodNs = options.periodNs;
    settings.count = options.count;
    if (options.durationS)
        settings.durationNs = static_cast<std::int64_t>(*options.durationS * 1e9);
    settings.gapNs = options.gapNs;
    return settings;
}

base::Result<void, Stop> answerWithoutWatching(const base::Result<Options>& parsed,
                                               const char* version) {
    if (!parsed) {
        // The refusal quotes the arguments: their control bytes are shown, never sent.
        std::fprintf(stderr, "quorin-watch: %s (quorin-watch --help lists the options)\n",
                     base::printableText(parsed.failure().words).c_str());
        return Stop{2};
    }
    if (parsed->asked == Asked::Help) {
        std::fputs(usageText().c_str(), stdout);
        return Stop{base::finishStandardOutput("quorin-watch")};
    }
    if (parsed->asked == Asked::Version) {
        std::printf("quorin-watch %s\n", version);
        return Stop{base::finishStandardOutput("quorin-watch")};
    }
    return {};
}

namespace {

// The summary where it goes: standard output (standard error for CSV, and with --publish-only),
// or standard error after a line that says why. The exit status.
int writeSummary(const std::string& summary, const DrainResult& result, bool toStandardError,
                 LineOutput& out, LineOutput& info) {
    const bool batchDropped = out.ended() && out.ended()->why == OutputEnded::Why::StopRequested;
    if (!batchDropped) {
        if (toStandardError) {
            info.writeIfPossible(summary);
            return 0;
        }
        const OutputResult wrote = out.write(summary);
        if (wrote || wrote.failure().why == OutputEnded::Why::ReaderGone) return 0;
        if (wrote.failure().why != OutputEnded::Why::StopRequested) {
            writeFailure(wrote.failure(), info);
            return 1;
        }
    }
    // A stop request while standard output was not being read: the summary is not lost with
    // what waited.
    const unsigned long long waiting = result.changesWaiting;
    info.writeIfPossible(
        std::string{"quorin-watch: stopped while standard output was not being read"} +
        (batchDropped ? ": " + base::counted(waiting, "change was", "changes were") + " not written"
                      : "") +
        "; the summary follows here\n");
    info.writeIfPossible(summary);
    return 1;
}

// The summary to the broker, and the wait for it to acknowledge everything; a line on what it
// did not get. The exit status.
int finishPublishing(PublishedOutput& published, const std::string& summary,
                     const DrainResult& result, LineOutput& info) {
    const bool summaryTaken = published.write(summary).ok();
    if (published.finish() && summaryTaken) return 0;
    const unsigned long long lost = result.changesUnpublished + published.unacknowledgedChanges();
    info.writeIfPossible("quorin-watch: " + published.where() +
                         (published.connected()
                              ? ": stopped before the broker had acknowledged everything"
                              : ": stopped while the broker was away") +
                         ": " +
                         (lost == 0 ? std::string{"the summary was"}
                                    : base::counted(lost, "change was", "changes were")) +
                         " not published\n");
    return 1;
}

}  // namespace

int watchPort(const Options& options, port::OpenedPort& opened, const StopRequest& stop,
              const std::string& program, const std::string& granted,
              const std::function<void()>& samplerStarted, const Publishing* publishing) {
    const std::int64_t startNs = base::monotonicNs();
    Recorder recorder(options.format, options.levels, base::realtimeNs(), options.periodNs,
                      options.trigger.has_value());
    // With --publish-only, standard output's record goes nowhere, and the summary to standard
    // error.
    const bool publishOnly = publishing != nullptr && publishing->discardFd >= 0;
    LineOutput out(publishOnly ? publishing->discardFd : kStandardOutput, stop);
    LineOutput info(kStandardError, stop);
    const auto tell = [&info](const std::string& line) { info.writeIfPossible(line + "\n"); };

    auto buffer = std::make_unique<EventBuffer>(options.bufferBytes);
    SamplerSettings settings = samplerSettings(options);
    settings.countPulses = opened.reg->pulseCounting().irq.has_value();
    // In a privileged start the sampler runs in the port reader process, pinned there by --cpu.
    port::ReaderWorkLink* const reader = opened.reg->workLink();
    std::unique_ptr<CaptureSource> sampler;
    if (reader != nullptr) {
        sampler = std::make_unique<ReaderCapture>(*reader, *buffer, startNs, settings.periodNs,
                                                  stop.flag);
    } else {
        sampler = std::make_unique<Sampler>(*opened.reg, *buffer, systemClock(), settings, startNs,
                                            stop.flag);
    }
    Drain drain(*buffer, *sampler, recorder, out, *opened.reg, tell, options.trigger);
    out.whileWaiting([&drain] { drain.keepReady(); }, kWriterWakeNs);
    // The broker gets the record in JSON Lines, whatever standard output's format.
    std::optional<PublishedOutput> published;
    if (publishing != nullptr) {
        recorder.mirror(Format::Jsonl);
        published.emplace(publishing->publisher, stop);
        published->whileWaiting([&drain] { drain.keepReady(); }, kWriterWakeNs);
        drain.alsoWriteTo(*published);
    }

    base::Result<std::unique_ptr<SamplingThread>> thread =
        SamplingThread::start(*sampler, reader != nullptr ? -1 : options.cpu);
    if (!thread) {
        tell("quorin-watch: " + thread.failure().words);
        return 1;
    }
    if (samplerStarted) samplerStarted();
    info.writeIfPossible(granted);
    // The header states the gap threshold, which fast mode settles over its first reads.
    while (!sampler->thresholdSettled() && !sampler->finished()) {
        base::sleepTowards(base::monotonicNs() + 100'000);
    }
    if (sampler->finished() && !sampler->lostWhy().empty()) {
        thread->reset();
        return readerLost(*sampler, info);
    }
    PortHeader header{program,           opened.name,
                      opened.statusPort, opened.reg->path(),
                      options.periodNs,  opened.reg->pulseCounting()};
    header.gapThresholdNs = sampler->gapThresholdNs();
    header.trigger = options.trigger;
    header.usualIntervalNs = sampler->usualIntervalNs();
    if (options.gapNs && header.gapThresholdNs > *options.gapNs) {
        tell("quorin-watch: --gap raised to " + base::microsecondsText(header.gapThresholdNs) +
             " us, twice the port's usual interval between samples (" +
             base::microsecondsText(header.usualIntervalNs) + " us): a gap is never the usual one");
    }
    info.writeIfPossible(recorder.headerOnStandardError(header));

    DrainResult result;
    if (const OutputResult wrote = out.write(recorder.header(header))) {
        if (published) (void)published->write(recorder.takeMirrored());
        result = drain.run();
    } else {
        sampler->requestStop();
        result.ending = endingOf(wrote.failure());
    }
    thread->reset();  // the sampler has ended: its figures are complete
    if (!sampler->lostWhy().empty()) return readerLost(*sampler, info);
    if (result.ending == Ending::OutputClosed) return 0;
    if (result.ending == Ending::OutputFailed) {
        writeFailure(*out.ended(), info);
        return 1;
    }

    RunFigures figures = runFigures(sampler->figures(), buffer->figures());
    figures.changesWaiting = result.changesWaiting;
    figures.triggered = options.trigger.has_value();
    figures.triggers = drain.firings();
    const std::string summary = recorder.summary(figures);
    const int status =
        writeSummary(summary, result, recorder.summaryOnStandardError() || publishOnly, out, info);
    if (!published) return status;
    return std::max(status, finishPublishing(*published, recorder.takeMirrored(), result, info));
}

}  // namespace watch
