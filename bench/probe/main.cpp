// SPDX-License-Identifier: MIT
// bench_probe: one measured run of a windowed program, its figures printed as NAME=VALUE lines.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <optional>
#include <span>
#include <string>

#include "child_process.h"
#include "port_trace_format.h"
#include "port_trace_reader.h"
#include "probe_options.h"
#include "process_meter.h"
#include "pulse_run.h"
#include "read_watch.h"
#include "tick_summary.h"
#include "window_map_watch.h"

namespace {

using namespace std::chrono;

// Runs the program once and prints its figures on stdout, while errors go to stderr through fail.
// After the start and the optional wait for a window, a run takes one of three ways: it stops with
// the startup time, times pulses, or measures between two samples. CPU figures are differences
// between those samples, and their time stamps also bound the reads that printTicks summarises.
// Everything read from the live process must be taken before child.stop, which reaps it.
struct Sample {
    std::uint64_t at = 0;  // CLOCK_MONOTONIC nanoseconds, the port trace's clock
    nanoseconds programCpu{};
    nanoseconds serverCpu{};
};

// Returns the exit status 1, so that a caller can report and leave in one statement.
int fail(const std::string& why) {
    std::fprintf(stderr, "bench_probe: %s\n", why.c_str());
    return 1;
}

// Fractions below a millisecond are cut off: 1.5 becomes 1500 and 0.0004 becomes 0.
milliseconds toMilliseconds(double seconds) {
    return duration_cast<milliseconds>(duration<double>(seconds));
}

// Gives nothing when the program's CPU time cannot be read, which run reports as the program
// having ended. A server time that cannot be read counts as zero instead and does not stop the
// run.
std::optional<Sample> sample(const bench::ChildProcess& child, int serverPid) {
    Sample result;
    result.at = bench::traceClockNanoseconds();
    const std::optional<nanoseconds> program = bench::treeCpuTime(child.pid());
    if (!program) return std::nullopt;
    result.programCpu = *program;
    if (serverPid > 0) result.serverCpu = bench::cpuTime(serverPid).value_or(nanoseconds{});
    return result;
}

// 500 ms of CPU time over 2 s gives 25. Time used on several cores at once adds up, so the figure
// can pass 100.
double percentOfCore(nanoseconds used, std::uint64_t elapsedNs) {
    return 100.0 * static_cast<double>(used.count()) / static_cast<double>(elapsedNs);
}

void printTicks(std::span<const std::uint64_t> readTimes, std::uint64_t from, std::uint64_t to) {
    const std::optional<bench::TickSummary> ticks = bench::summarizeTicks(readTimes, from, to);
    // Without a summary only ticks=0 is printed, so whoever parses the output cannot count on the
    // rate and interval lines.
    if (!ticks) {
        std::printf("ticks=0\n");
        return;
    }
    std::printf("ticks=%zu\n", ticks->ticks);
    std::printf("ticks_per_s=%.2f\n", ticks->ticksPerSecond);
    std::printf("interval_min_ms=%.4f\n", ticks->minMs);
    std::printf("interval_median_ms=%.4f\n", ticks->medianMs);
    std::printf("interval_p90_ms=%.4f\n", ticks->p90Ms);
    std::printf("interval_p99_ms=%.4f\n", ticks->p99Ms);
    std::printf("interval_max_ms=%.4f\n", ticks->maxMs);
}

void printTrace(const bench::PortTrace& trace, std::uint64_t from, std::uint64_t to) {
    std::printf("port_reads=%llu\n", static_cast<unsigned long long>(trace.reads));
    // The read and change counts come from the trace header and cover the whole trace; only the
    // tick figures are limited to the time between from and to. Changes are set against reads - 1,
    // so 25 changes in 101 reads give 25.00. With 0 or 1 reads the division is skipped, since
    // reads - 1 would wrap around or be zero.
    std::printf("changed_percent=%.2f\n", trace.reads > 1
                                              ? 100.0 * static_cast<double>(trace.changes) /
                                                    static_cast<double>(trace.reads - 1)
                                              : 0.0);
    if (trace.dropped > 0) {
        std::printf("trace_dropped=%llu\n", static_cast<unsigned long long>(trace.dropped));
    }
    printTicks(trace.readTimes, from, to);
}

// Held: shown at least one frame of a 60 Hz display, long enough for a person to see.
constexpr double kHeldMs = 16;

void printPulseSummary(const std::string& prefix, const bench::PulseSummary& summary) {
    std::printf("%spulses=%zu\n", prefix.c_str(), summary.pulses);
    std::printf("%spulses_drawn=%zu\n", prefix.c_str(), summary.drawn);
    std::printf("%spulses_held=%zu\n", prefix.c_str(), summary.held);
    // The test of the median stands for both latencies, so a summary must set the two together.
    if (summary.latencyMedianMs) {
        std::printf("%spulse_latency_median_ms=%.3f\n", prefix.c_str(), *summary.latencyMedianMs);
        std::printf("%spulse_latency_max_ms=%.3f\n", prefix.c_str(), *summary.latencyMaxMs);
    }
}

// The figures over all pulses, then those of each width ("w3ms.pulses_drawn=...").
void printPulses(const bench::PulseRun& run) {
    const std::vector<bench::PulseOutcome> outcomes = bench::tracePulses(run.pulses, run.samples);
    printPulseSummary("", bench::summarizePulses(outcomes, kHeldMs));
    // A copy is sorted because run.widthsMs has to stay in pulse order for the lookup by index
    // below; unique then needs equal widths side by side.
    std::vector<double> widths = run.widthsMs;
    std::sort(widths.begin(), widths.end());
    widths.erase(std::unique(widths.begin(), widths.end()), widths.end());
    for (const double width : widths) {
        std::vector<bench::PulseOutcome> ofWidth;
        for (std::size_t i = 0; i < outcomes.size(); ++i) {
            // Entry i of widthsMs and entry i of outcomes must belong to the same pulse. The exact
            // comparison works because each width was copied from this same list.
            if (run.widthsMs[i] == width) ofWidth.push_back(outcomes[i]);
        }
        char prefix[32];
        // %g drops trailing zeros: a width of 3 gives "w3ms." and 2.5 gives "w2.5ms.".
        std::snprintf(prefix, sizeof prefix, "w%gms.", width);
        printPulseSummary(prefix, bench::summarizePulses(ofWidth, kHeldMs));
    }
    std::printf("pixel_samples=%zu\n", run.samples.size());
    std::printf("pixel_sample_gap_max_ms=%.3f\n", run.longestSampleGapMs);
}

int run(const bench::ProbeOptions& options) {
    // Built before the child starts, so that whatever the watch sets up is in place before the
    // program can show a window.
    bench::WindowMapWatch watch;

    bench::LaunchPlan plan{options.command, options.environment, options.logPath};
    // The child applies its assignments in order, so these appended ones win over an --env that
    // sets the same name.
    if (!options.preload.empty()) plan.environment.push_back("LD_PRELOAD=" + options.preload);
    if (!options.tracePath.empty()) {
        // A stale trace must not pass for this run's.
        unlink(options.tracePath.c_str());
        plan.environment.push_back(std::string(bench::kTraceFileVariable) + "=" +
                                   options.tracePath);
    }
    const std::string program = options.command.front();
    const std::string logHint =
        options.logPath.empty() ? "" : " (its output: " + options.logPath + ")";

    // Also set up ahead of the child, so that its watching begins before the program's first read.
    std::optional<bench::ReadWatch> reads;
    if (!options.watchedFile.empty()) reads.emplace(options.watchedFile);

    // Taken before the fork, so startup_ms includes the fork and the exec; the timeout counts from
    // here too.
    const steady_clock::time_point started = steady_clock::now();
    bench::ChildProcess child(plan);
    // stop with no grace returns the status of a child that has already ended, and quickly ends
    // one that is still running, as when a sample failed for another reason.
    const auto endedEarly = [&](const char* when) {
        return fail(program + " ended " + when + ": " +
                    bench::describeWaitStatus(child.stop(milliseconds(0))) + logHint);
    };
    if (!options.windowless) {
        steady_clock::time_point mapped;
        // mapped is read only after Outcome::Mapped; the other two outcomes leave the function.
        switch (watch.waitForMap(child.pid(), child.pidFd(),
                                 started + toMilliseconds(options.timeoutSeconds), mapped)) {
            case bench::WindowMapWatch::Outcome::Mapped:
                break;
            case bench::WindowMapWatch::Outcome::ProcessEnded:
                return endedEarly("before showing a window");
            case bench::WindowMapWatch::Outcome::TimedOut:
                child.stop(milliseconds(2000));
                return fail(program + " showed no window in " +
                            std::to_string(options.timeoutSeconds) + " s" + logHint);
        }
        std::printf("startup_ms=%.3f\n", duration<double, std::milli>(mapped - started).count());
        // With neither measuring nor pulses asked for, the startup time is the whole result.
        if (options.measureSeconds == 0 && options.pulseFile.empty()) {
            child.stop(milliseconds(2000));
            return 0;
        }
    }
    // The wait doubles as the warm-up sleep: false means that the full time passed with the
    // program still running.
    if (child.endsWithin(toMilliseconds(options.warmUpSeconds))) {
        return endedEarly("during the warm-up");
    }
    if (!options.pulseFile.empty()) {
        // A mapped window exists here because parseProbeOptions refuses --pulses together with
        // --no-window.
        const bench::PulseRun pulses =
            bench::runPulses(watch.mappedWindow(), options.pulseFile, options.pulsePlan);
        // Asked before stop, since afterwards every child has ended and an early end could not be
        // told apart.
        if (child.endedStatus()) return endedEarly("while pulsed");
        child.stop(milliseconds(2000));
        printPulses(pulses);
        return 0;
    }
    const std::optional<Sample> first = sample(child, options.xServerPid);
    // This wait is the measuring window itself; it is cut short only when the program ends.
    if (!first || child.endsWithin(toMilliseconds(options.measureSeconds))) {
        return endedEarly("while measured");
    }
    const std::optional<Sample> last = sample(child, options.xServerPid);
    const std::optional<long> peakKib = bench::peakResidentKib(child.pid());
    if (!last || !peakKib) return endedEarly("while measured");
    // The program is stopped before its trace is read below, so it no longer adds to the file. It
    // has 2 seconds after SIGTERM to finish by itself.
    child.stop(milliseconds(2000));

    // The real time between the samples, not the requested seconds, so a late wake-up does not
    // skew the percentages.
    const std::uint64_t elapsed = last->at - first->at;
    std::printf("window_s=%.3f\n", static_cast<double>(elapsed) / 1e9);
    std::printf("cpu_percent=%.3f\n", percentOfCore(last->programCpu - first->programCpu, elapsed));
    if (options.xServerPid > 0) {
        std::printf("xserver_cpu_percent=%.3f\n",
                    percentOfCore(last->serverCpu - first->serverCpu, elapsed));
    }
    std::printf("peak_rss_kib=%ld\n", *peakKib);

    if (!options.tracePath.empty()) {
        std::string error;
        const std::optional<bench::PortTrace> trace =
            bench::readPortTrace(options.tracePath, error);
        if (!trace) return fail(error);
        printTrace(*trace, first->at, last->at);
    }
    if (reads) {
        const std::vector<std::uint64_t> times = reads->stop();
        // Counts all reads seen by the watch, while the ticks below cover only the window. The
        // name cannot be printed twice, as --trace and --watch-reads exclude each other.
        std::printf("port_reads=%zu\n", times.size());
        printTicks(times, first->at, last->at);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const bench::ParsedProbeOptions parsed =
        bench::parseProbeOptions(std::vector<std::string>(argv + 1, argv + argc));
    // Help comes first because its result also carries no options and would otherwise be taken for
    // an error.
    if (parsed.help) {
        std::fputs(bench::probeUsage().c_str(), stdout);
        return 0;
    }
    if (!parsed.options) {
        std::fprintf(stderr, "bench_probe: %s\n\n%s", parsed.error.c_str(),
                     bench::probeUsage().c_str());
        return 2;
    }
    // A throw out of run destroys the child object on its way here, which kills and reaps a
    // program still running. A failed run exits with 1, bad options with 2.
    try {
        return run(*parsed.options);
    } catch (const std::exception& error) {
        return fail(error.what());
    }
}
