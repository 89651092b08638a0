// SPDX-License-Identifier: MIT
// A watch of an opened port, from its header to its summary.
#include "watch/watching.h"
#include "base/standard_descriptors.h"

#include <cstdio>
#include <cstring>

#include "base/clock.h"
#include "base/escaping.h"
#include "port/read_failure_report.h"
#include "watch/record.h"
#include "watch/sampling.h"

namespace watch {
namespace {

constexpr int kStandardOutput = 1;
constexpr int kStandardError = 2;

void writeFailure(const LineOutput& out, LineOutput& info) {
    info.write(std::string{"quorin-watch: writing the output failed: "} +
               std::strerror(out.error()) + "\n");
}

}  // namespace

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

int watchPort(const Options& options, port::OpenedPort& opened, const StopRequest& stop,
              const std::string& program) {
    const std::int64_t startNs = base::monotonicNs();
    Recorder recorder(options.format, options.levels, base::realtimeNs(), options.periodNs);
    const PortHeader header{program,           opened.name,
                            opened.statusPort, opened.reg->path(),
                            options.periodNs,  opened.reg->pulseCounting()};
    LineOutput out(kStandardOutput, stop);
    LineOutput info(kStandardError, stop);
    info.write(recorder.note(header));
    port::ReadFailureReport failures(
        "quorin-watch", [&info](const std::string& line) { info.write(line + "\n"); },
        port::steadyClock(), port::ReadFailureReport::Recovery::Told);

    LoopResult result;
    if (out.write(recorder.header(header))) {
        LoopSettings settings;
        settings.periodNs = options.periodNs;
        settings.count = options.count;
        if (options.durationS)
            settings.durationNs = static_cast<std::int64_t>(*options.durationS * 1e9);
        PulseTaking pulses(*opened.reg,
                           [&info](const std::string& line) { info.write(line + "\n"); });
        result =
            runSampling(*opened.reg, recorder, settings, out, failures, stop, startNs, &pulses);
    } else if (!out.stuck()) {
        result.ending = out.closed() ? Ending::OutputClosed : Ending::OutputFailed;
    }
    if (result.ending == Ending::OutputClosed) return 0;
    if (result.ending == Ending::OutputFailed) {
        writeFailure(out, info);
        return 1;
    }

    const std::string summary = recorder.summary(result.figures);
    const bool lineDropped = out.stuck();
    if (!lineDropped) {
        if (options.format == Format::Csv) {
            info.write(summary);
            return 0;
        }
        if (out.write(summary) || out.closed()) return 0;
        if (!out.stuck()) {
            writeFailure(out, info);
            return 1;
        }
    }
    // A stop request while standard output was not being read: the summary is not lost with
    // what waited.
    info.write(std::string{"quorin-watch: stopped while standard output was not being read"} +
               (lineDropped ? ": a line was not written" : "") + "; the summary follows here\n");
    info.write(summary);
    return 1;
}

}  // namespace watch
