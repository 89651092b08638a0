// SPDX-License-Identifier: MIT
// The sampling loop on a scripted register: it stops at --count and at --duration (the last wait
// cut short), writes each line as it comes, tells failed reads at most once a second, and ends on
// a stop request or a closed output; in fast mode, on a test's clock, it samples on its grid or
// back to back, counts the intervals and records every long one as a gap.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <numeric>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "port/read_failure_report.h"
#include "watch/sampling.h"

#include "base/clock.h"

namespace {

using namespace std::chrono_literals;

// The test's clock for fast mode: each read of it moves it by `g_clockStep`; a read of the register
// moves it as `ScriptedRegister::onRead` says.
std::int64_t g_fakeNs = 0;
std::int64_t g_clockStep = 0;
std::int64_t fakeNow() { return g_fakeNs += g_clockStep; }

// Delivers `values` in turn, then the last one for ever; a value below 0 is a failed read. With
// `stop` set, it raises that flag at read number `stopAfter`.
class ScriptedRegister final : public port::StatusRegister {
  public:
    explicit ScriptedRegister(std::vector<int> values) : m_values(std::move(values)) {}
    std::string path() const override { return "scripted"; }
    port::RegisterRead read() override {
        ++reads;
        if (stop != nullptr && reads == stopAfter) *stop = 1;
        if (onRead) onRead(reads);
        const int value = m_values[m_next < m_values.size() ? m_next++ : m_values.size() - 1];
        if (value < 0) return port::callFailed(EIO);
        return static_cast<std::uint8_t>(value);
    }
    std::string describeFailure(const port::ReadFailure&) const override {
        return "scripted: failed";
    }
    port::ReadCall readCall() const override { return {}; }
    void letGoAfterFork() override {}
    unsigned long reads = 0;
    std::function<void(unsigned long)> onRead;  // told the number of each read
    volatile std::sig_atomic_t* stop = nullptr;
    unsigned long stopAfter = 0;

  private:
    std::vector<int> m_values;
    std::size_t m_next = 0;
};

// A pipe whose reading end the test keeps.
struct Pipe {
    int fds[2] = {-1, -1};
    Pipe() { EXPECT_EQ(::pipe2(fds, O_CLOEXEC | O_NONBLOCK), 0); }
    ~Pipe() {
        for (const int fd : fds)
            if (fd >= 0) ::close(fd);
    }
    std::string drain() {
        std::string text;
        char buffer[4096];
        for (ssize_t got; (got = ::read(fds[0], buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<std::size_t>(got));
        return text;
    }
};

// The state and change lines: a gap's row, which a loaded machine can cause at any period, is
// left out.
std::size_t lineCount(const std::string& text) {
    std::size_t n = 0;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) n += !line.ends_with(",gap");
    return n;
}

volatile std::sig_atomic_t g_noStop = 0;

struct LoopRun {
    watch::LoopResult result;
    std::string out;
    std::vector<std::string> failures;
    std::int64_t wallNs = 0;
};

// One run into a pipe, read afterwards. `clock` is the failure report's (default: the real one),
// `loopClock` the loop's.
LoopRun run(ScriptedRegister& reg, const watch::LoopSettings& settings,
            const volatile std::sig_atomic_t& stopFlag = g_noStop,
            port::MonotonicClock clock = port::steadyClock(), watch::LoopClock loopClock = {}) {
    Pipe pipe;
    watch::Recorder recorder(watch::Format::Csv, false, 0);
    const watch::StopRequest stop = watch::stopRequest(stopFlag, {});
    watch::LineOutput out(pipe.fds[1], stop);
    LoopRun got;
    port::ReadFailureReport failures(
        "quorin-watch", [&got](const std::string& line) { got.failures.push_back(line); },
        std::move(clock), port::ReadFailureReport::Recovery::Told);
    const std::int64_t startNs = loopClock.now();
    got.result = watch::runSampling(reg, recorder, settings, out, failures, stop, startNs, nullptr,
                                    loopClock);
    got.wallNs = loopClock.now() - startNs;
    got.out = pipe.drain();
    return got;
}

TEST(SamplingLoop, StopsAfterCountChanges) {
    ScriptedRegister reg({0x00, 0x00, 0x40, 0x40, 0x07, 0x00, 0x08, 0x00, 0x40});
    watch::LoopSettings settings;
    settings.periodNs = 1'000'000;
    settings.count = 3;
    const LoopRun got = run(reg, settings);
    EXPECT_EQ(got.result.ending, watch::Ending::Limit);
    // The state at start and three changes (0x07 changes no watched line).
    EXPECT_EQ(lineCount(got.out), 4U) << got.out;
    EXPECT_EQ(reg.reads, 7U);
    EXPECT_EQ(got.result.figures.samples, 7U);
}

// The run ends at its duration, between two ticks when the duration falls there: one tick is
// never waited for past the end. The bounds allow for a busy machine waking the loop late.
TEST(SamplingLoop, EndsAtTheDurationNotAtTheNextTick) {
    struct Case {
        std::int64_t periodMs;
        std::int64_t durationMs;
        unsigned long long samples;  // one at each tick before the end
        std::int64_t endsBeforeMs;   // the next tick after the end, or a generous bound
    };
    const Case cases[] = {
        {1000, 100, 1, 1000},  // shorter than the period
        {300, 450, 2, 600},    // not a multiple of it
        {2, 200, 100, 400},    // a multiple: the tick at the end is not taken
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.durationMs) + " ms every " + std::to_string(c.periodMs));
        ScriptedRegister reg({0x00});
        watch::LoopSettings settings;
        settings.periodNs = c.periodMs * 1'000'000;
        settings.durationNs = c.durationMs * 1'000'000;
        const LoopRun got = run(reg, settings);
        const watch::RunFigures& figures = got.result.figures;
        EXPECT_EQ(got.result.ending, watch::Ending::Limit);
        EXPECT_GE(figures.elapsedNs, *settings.durationNs);
        EXPECT_LE(figures.elapsedNs, got.wallNs) << "the elapsed time is the clock's at the end";
        EXPECT_LT(got.wallNs, c.endsBeforeMs * 1'000'000);
        // A tick each period: the median interval is the period, whatever a stalled machine did
        // to a few; all of them, when none came two periods apart.
        const std::int64_t period = settings.periodNs;
        EXPECT_LE(figures.samples, c.samples);
        if (figures.samples >= 10) {
            EXPECT_NEAR(static_cast<double>(figures.intervalMedianNs), static_cast<double>(period),
                        static_cast<double>(period) / 4);
        }
        if (figures.intervalMaxNs < 2 * period) {
            EXPECT_GE(figures.samples, c.samples * 95 / 100)
                << "the largest interval " << figures.intervalMaxNs << " ns";
        }
        EXPECT_EQ(lineCount(got.out), 1U);
    }
}

// Every second read fails, 400 reads, a clock that moves 10 ms a read: 4 s of a flapping port
// give a line at the first failure and one a second after, each counting the runs it tells, not
// 200 lines; the figures count every failed read.
TEST(SamplingLoop, FailedReadsAreToldAtMostOnceASecondWithCountsAndNotRecorded) {
    std::vector<int> script;
    for (int i = 0; i < 400; ++i) script.push_back(i % 2 == 0 ? 0x00 : -1);
    ScriptedRegister reg(script);
    volatile std::sig_atomic_t stop = 0;
    reg.stop = &stop;
    reg.stopAfter = 400;
    watch::LoopSettings settings;
    settings.periodNs = 1'000'000;
    const auto readClock = [&reg] {
        return std::chrono::steady_clock::time_point{} + 1h + reg.reads * 10ms;
    };
    const LoopRun got = run(reg, settings, stop, readClock);

    EXPECT_EQ(got.result.ending, watch::Ending::Stopped);
    EXPECT_EQ(got.result.figures.failedReads, 200U);
    EXPECT_EQ(got.result.figures.samples, 200U);
    EXPECT_EQ(lineCount(got.out), 1U) << "a failed read is no change";
    ASSERT_EQ(got.failures.size(), 4U);
    EXPECT_EQ(got.failures[0],
              "quorin-watch: cannot read the parallel port status: scripted: failed");
    static const std::regex counted{"failed ([0-9]+) times since the last report 1.0 s ago"};
    for (std::size_t i = 1; i < got.failures.size(); ++i) {
        std::smatch match;
        ASSERT_TRUE(std::regex_search(got.failures[i], match, counted)) << got.failures[i];
        EXPECT_EQ(match[1], "50") << "a run every 20 ms for a second";
    }
}

TEST(SamplingLoop, ARecoveryIsToldOnceReadsHaveWorkedForASecond) {
    // Reads 1 to 3 fail; then it works. 10 ms a read: the end of the run is told at 1.05 s.
    ScriptedRegister reg({0x00, -1, -1, -1, 0x00});
    volatile std::sig_atomic_t stop = 0;
    reg.stop = &stop;
    reg.stopAfter = 200;
    watch::LoopSettings settings;
    settings.periodNs = 1'000'000;
    const LoopRun got = run(reg, settings, stop, [&reg] {
        return std::chrono::steady_clock::time_point{} + 1h + reg.reads * 10ms;
    });
    ASSERT_EQ(got.failures.size(), 2U);
    EXPECT_EQ(got.failures[1], "quorin-watch: reading the parallel port status works again");
    EXPECT_EQ(got.result.figures.failedReads, 3U);
}

TEST(SamplingLoop, EndsAtOnceWhenStopIsSet) {
    ScriptedRegister reg({0x00});
    volatile std::sig_atomic_t stop = 1;
    watch::LoopSettings settings;
    const LoopRun got = run(reg, settings, stop);
    EXPECT_EQ(got.result.ending, watch::Ending::Stopped);
    EXPECT_EQ(reg.reads, 0U);
}

// In fast mode too: there the look at the reader goes by the clock, not by counting ticks.
TEST(SamplingLoop, ClosedOutputEndsItEvenWhileNothingChanges) {
    std::signal(SIGPIPE, SIG_IGN);
    port::ReadFailureReport failures(
        "quorin-watch", [](const std::string&) {}, port::steadyClock());
    const watch::StopRequest noStop = watch::stopRequest(g_noStop, {});
    for (const std::int64_t periodNs : {std::int64_t{10'000'000}, std::int64_t{0}}) {
        SCOPED_TRACE("every " + std::to_string(periodNs) + " ns");
        watch::LoopSettings settings;
        settings.periodNs = periodNs;
        settings.durationNs = 5'000'000'000;

        // The state at start finds the reader gone.
        ScriptedRegister reg({0x00});
        Pipe pipe;
        ::close(pipe.fds[0]);
        pipe.fds[0] = -1;
        watch::Recorder recorder(watch::Format::Text, false, 0);
        watch::LineOutput out(pipe.fds[1], noStop);
        const watch::LoopResult first =
            watch::runSampling(reg, recorder, settings, out, failures, noStop, base::monotonicNs());
        EXPECT_EQ(first.ending, watch::Ending::OutputClosed);
        EXPECT_TRUE(out.closed());

        // Nothing to write for a second: the look at the reader ends it.
        ScriptedRegister still({0x00});
        Pipe quiet;
        watch::Recorder started(watch::Format::Text, false, 0);
        started.sample(0, 0x00);
        watch::LineOutput quietOut(quiet.fds[1], noStop);
        ::close(quiet.fds[0]);
        quiet.fds[0] = -1;
        const std::int64_t before = base::monotonicNs();
        const watch::LoopResult second = watch::runSampling(still, started, settings, quietOut,
                                                            failures, noStop, base::monotonicNs());
        EXPECT_EQ(second.ending, watch::Ending::OutputClosed);
        EXPECT_LT(base::monotonicNs() - before, 2'000'000'000);
    }
}

TEST(GapRule, FourPeriodsAndAtLeastFiftyMicroseconds) {
    const std::pair<std::int64_t, std::int64_t> cases[] = {
        {0, 50'000},
        {1000, 50'000},
        {12'500, 50'000},
        {20'000, 80'000},
        {500'000, 2'000'000},
        {2'000'000, 8'000'000},
        {1'000'000'000, 4'000'000'000},
    };
    for (const auto& [period, gap] : cases) EXPECT_EQ(watch::gapThresholdNs(period), gap) << period;
}

// CSV rows of kind `kind`, as their cells.
std::vector<std::vector<std::string>> rowsOfKind(const std::string& out, const std::string& kind) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> cells;
        std::istringstream row(line);
        for (std::string cell; std::getline(row, cell, ',');) cells.push_back(cell);
        if (!cells.empty() && cells.back() == kind) rows.push_back(cells);
    }
    return rows;
}

struct FastCase {
    const char* what;
    std::int64_t periodNs;
    std::int64_t clockStepNs;  // what a read of the clock costs
    std::int64_t readNs;       // what a read of the port costs
    std::int64_t intervalNs;   // the interval between samples that follows
};

// Back to back, and on a 10 us grid; 2 ms of the test's clock with the port stalled for 200 us at
// read 100 and a change seen by the read after it: every interval counted, the stall the one gap,
// recorded in place before that change, which names the stalled sample as the one before it.
TEST(FastSampling, CountsEveryIntervalAndRecordsTheStallAsAGap) {
    const FastCase cases[] = {
        {"back to back", 0, 20, 480, 500},
        {"every 10 us", 10'000, 100, 500, 10'000},
    };
    for (const FastCase& c : cases) {
        SCOPED_TRACE(c.what);
        g_fakeNs = 5'000'000'000;
        g_clockStep = c.clockStepNs;
        std::vector<int> values(100, 0x00);
        values.push_back(0x40);
        ScriptedRegister reg(values);
        std::int64_t stalledAt = 0;  // the clock when the stalled read began
        reg.onRead = [&](unsigned long n) {
            if (n == 100) stalledAt = g_fakeNs;
            g_fakeNs += n == 100 ? 200'000 : c.readNs;
        };
        watch::LoopSettings settings;
        settings.periodNs = c.periodNs;
        settings.durationNs = 2'000'000;
        const LoopRun got = run(reg, settings, g_noStop, port::steadyClock(), {fakeNow});
        const watch::RunFigures& figures = got.result.figures;
        const auto interval = static_cast<double>(c.intervalNs);

        EXPECT_EQ(got.result.ending, watch::Ending::Limit);
        const std::int64_t expected = (2'000'000 - 200'000) / c.intervalNs;
        EXPECT_NEAR(static_cast<double>(figures.samples), static_cast<double>(expected), 3.0);
        EXPECT_NEAR(static_cast<double>(figures.intervalMedianNs), interval, interval / 128.0);
        EXPECT_NEAR(static_cast<double>(figures.intervalP99Ns), interval, interval / 128.0);
        EXPECT_GE(figures.intervalMaxNs, 200'000);
        EXPECT_LE(figures.intervalMaxNs, 200'000 + c.intervalNs);
        EXPECT_EQ(figures.gaps, 1U);
        EXPECT_EQ(figures.gapThresholdNs, 50'000);

        const auto gaps = rowsOfKind(got.out, "gap");
        ASSERT_EQ(gaps.size(), 1U) << got.out;
        // seconds (the sample after), previous_sample_seconds (the stalled one); since the start.
        const double from = std::stod(gaps[0][gaps[0].size() - 2]);
        const double to = std::stod(gaps[0][1]);
        const double stalled = static_cast<double>(stalledAt - 5'000'000'000) / 1e9;
        EXPECT_NEAR(from, stalled, 2e-6);
        EXPECT_NEAR(to - from, 200e-6, (interval + 2000) / 1e9);
        const auto changes = rowsOfKind(got.out, "change");
        ASSERT_EQ(changes.size(), 1U) << got.out;
        const double changedAt = std::stod(changes[0][1]);
        const double sampleBefore = std::stod(changes[0][changes[0].size() - 2]);
        EXPECT_NEAR(sampleBefore, from, 1e-9);
        EXPECT_NEAR(changedAt, to, 1e-9);
        EXPECT_LT(got.out.find(",gap\n"), got.out.find(",change\n"));
    }
}

// Back to back, on the test's clock, 1000 intervals scripted, the last of them ending exactly at
// the run's end, where no sample is taken. Of the 999 between samples the 500th in size is the
// median, 3 % are long, so the 99th percentile is one of those, and of the longest two 50 us is
// exactly the gap threshold (no gap) and 50.001 us one nanosecond over it (the one gap).
TEST(FastSampling, PercentilesTheGapThresholdAndTheEndOfScriptedIntervals) {
    std::vector<std::int64_t> intervals;
    for (const auto& [count, ns] : std::initializer_list<std::pair<std::size_t, std::int64_t>>{
             {499, 1'000}, {1, 1'500}, {470, 2'000}, {28, 40'000}, {1, 50'000}, {1, 50'001}}) {
        intervals.insert(intervals.end(), count, ns);
    }
    std::rotate(intervals.begin(), intervals.begin() + 600, intervals.end());  // not last
    g_fakeNs = 1'000'000'000;
    g_clockStep = 0;
    ScriptedRegister reg({0x00});
    // Read n is followed by the interval from sample n to sample n + 1; once they are all taken,
    // by 1 us, so that a sample taken at the end costs time too.
    reg.onRead = [&](unsigned long n) {
        g_fakeNs += n <= intervals.size() ? intervals[n - 1] : 1'000;
    };
    watch::LoopSettings settings;
    settings.periodNs = 0;
    settings.durationNs = std::accumulate(intervals.begin(), intervals.end(), std::int64_t{0});
    const LoopRun got = run(reg, settings, g_noStop, port::steadyClock(), {fakeNow});
    const watch::RunFigures& figures = got.result.figures;

    EXPECT_EQ(got.result.ending, watch::Ending::Limit);
    EXPECT_EQ(figures.samples, intervals.size()) << "none at the end";
    EXPECT_NEAR(static_cast<double>(figures.intervalMedianNs), 1'500.0, 1'500.0 / 128);
    EXPECT_NEAR(static_cast<double>(figures.intervalP99Ns), 40'000.0, 40'000.0 / 128);
    EXPECT_EQ(figures.intervalMaxNs, 50'001);
    EXPECT_EQ(figures.gapThresholdNs, 50'000);
    EXPECT_EQ(figures.gaps, 1U);
    const auto gaps = rowsOfKind(got.out, "gap");
    ASSERT_EQ(gaps.size(), 1U) << got.out;
    const auto over = std::find(intervals.begin(), intervals.end(), 50'001);
    const std::int64_t before = std::accumulate(intervals.begin(), over, std::int64_t{0});
    EXPECT_NEAR(std::stod(gaps[0][gaps[0].size() - 2]), static_cast<double>(before) / 1e9, 1e-9)
        << got.out;
}

// A stop request ends fast mode at once, also while it waits for the next tick.
TEST(FastSampling, AStopEndsItWhileItWatchesTheClock) {
    g_fakeNs = 0;
    g_clockStep = 10;
    ScriptedRegister reg({0x00});
    volatile std::sig_atomic_t stop = 0;
    reg.stop = &stop;
    reg.stopAfter = 3;
    watch::LoopSettings settings;
    settings.periodNs = 500'000;
    const LoopRun got = run(reg, settings, stop, port::steadyClock(), {fakeNow});
    EXPECT_EQ(got.result.ending, watch::Ending::Stopped);
    EXPECT_EQ(reg.reads, 3U);
    // The third read came at 1 ms, on the grid: the next period is not waited for.
    EXPECT_LT(got.wallNs, 1'100'000);
}

}  // namespace
