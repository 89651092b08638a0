// SPDX-License-Identifier: MIT
// The capture engine on a scripted register and a clock the test moves: the sampler stops at
// --count and at --duration, records every long interval as a gap in place (its threshold above
// the port's usual interval), tells failed reads at most once a second, keeps counting what a full
// buffer drops and says so in place; the writer drains what is stored, and tells what a blocked
// output left unwritten; the two threads together keep the record in order.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <numeric>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/clock.h"
#include "engine_run.h"
#include "record_text.h"
#include "watch/sampling_thread.h"

namespace {

using watch::CaptureEvent;
using watch::testing::FakeClock;
using watch::testing::runEngine;
using watch::testing::ScriptedRegister;
using watch::testing::Toggling;

constexpr std::int64_t kMs = 1'000'000;

// CSV rows of kind `kind`, as their cells.
std::vector<std::vector<std::string>> rowsOfKind(const std::string& out, const std::string& kind) {
    std::vector<std::vector<std::string>> rows;
    for (const std::string& line : watch::testing::lines(out)) {
        const std::vector<std::string> cells = watch::testing::split(line, ',');
        if (!cells.empty() && cells.back() == kind) rows.push_back(cells);
    }
    return rows;
}

TEST(Sampler, StopsAfterCountChanges) {
    ScriptedRegister reg({0x00, 0x00, 0x40, 0x40, 0x07, 0x00, 0x08, 0x00, 0x40});
    watch::SamplerSettings settings;
    settings.periodNs = kMs;
    settings.count = 3;
    FakeClock clock;
    const watch::testing::EngineRun run = runEngine(reg, settings, clock);
    EXPECT_EQ(run.drained.ending, watch::Ending::Limit);
    // The state at start and three changes (0x07 changes no watched line).
    EXPECT_EQ(rowsOfKind(run.record, "state").size(), 1U) << run.record;
    EXPECT_EQ(rowsOfKind(run.record, "change").size(), 3U) << run.record;
    EXPECT_EQ(reg.reads, 7U);
    EXPECT_EQ(run.figures.samples, 7U);
    EXPECT_EQ(run.figures.changes, 3U);
}

// The sampler ends at its duration, between two ticks when the duration falls there: one tick is
// never waited for past the end, and its elapsed time is its own clock's at the end.
TEST(Sampler, EndsAtTheDurationNotAtTheNextTick) {
    struct Case {
        std::int64_t periodMs;
        std::int64_t durationMs;
        unsigned long long samples;  // one at each tick before the end
    };
    const Case cases[] = {
        {1000, 100, 1},  // shorter than the period
        {300, 450, 2},   // not a multiple of it
        {2, 200, 100},   // a multiple: the tick at the end is not taken
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.durationMs) + " ms every " + std::to_string(c.periodMs));
        ScriptedRegister reg({0x00});
        watch::SamplerSettings settings;
        settings.periodNs = c.periodMs * kMs;
        settings.durationNs = c.durationMs * kMs;
        FakeClock clock(0, 7 * kMs);
        const watch::testing::EngineRun run = runEngine(reg, settings, clock);
        EXPECT_EQ(run.drained.ending, watch::Ending::Limit);
        EXPECT_EQ(run.figures.elapsedNs, c.durationMs * kMs);
        EXPECT_EQ(run.figures.samples, c.samples);
        EXPECT_EQ(clock.ns, 7 * kMs + c.durationMs * kMs) << "no wait past the end";
        EXPECT_EQ(run.figures.gapThresholdNs, 4 * settings.periodNs);
    }
}

// Every second read fails, a read every 10 ms for 4 s: a line at the first failure and one a
// second after, each counting the runs it tells, not 200 lines; the figures count every failed
// read. The report goes by the sampler's clock, however late the writer reads the events.
TEST(Sampler, FailedReadsAreToldAtMostOnceASecondWithCountsAndNotRecorded) {
    std::vector<int> script;
    for (int i = 0; i < 400; ++i) script.push_back(i % 2 == 0 ? 0x00 : -1);
    ScriptedRegister reg(script);
    volatile std::sig_atomic_t stop = 0;
    reg.stop = &stop;
    reg.stopAfter = 400;
    watch::SamplerSettings settings;
    settings.periodNs = 10 * kMs;
    FakeClock clock;
    const watch::testing::EngineRun run =
        runEngine(reg, settings, clock, watch::Format::Csv, nullptr, &stop);
    EXPECT_EQ(run.figures.failedReads, 200U);
    EXPECT_EQ(run.figures.samples, 200U);
    EXPECT_EQ(rowsOfKind(run.record, "change").size(), 0U) << "a failed read is no change";
    ASSERT_EQ(run.told.size(), 4U);
    EXPECT_EQ(run.told[0], "quorin-watch: cannot read the parallel port status: scripted: failed");
    static const std::regex counted{"failed ([0-9]+) times since the last report 1.0 s ago"};
    for (std::size_t i = 1; i < run.told.size(); ++i) {
        std::smatch match;
        ASSERT_TRUE(std::regex_search(run.told[i], match, counted)) << run.told[i];
        EXPECT_EQ(match[1], "50") << "a run every 20 ms for a second";
    }
}

TEST(Sampler, ARecoveryIsToldOnceReadsHaveWorkedForASecond) {
    // Reads 2 to 4 fail; then it works for 2 s.
    ScriptedRegister reg({0x00, -1, -1, -1, 0x00});
    watch::SamplerSettings settings;
    settings.periodNs = 10 * kMs;
    settings.durationNs = 2000 * kMs;
    FakeClock clock;
    const watch::testing::EngineRun run = runEngine(reg, settings, clock);
    ASSERT_EQ(run.told.size(), 2U);
    EXPECT_EQ(run.told[1], "quorin-watch: reading the parallel port status works again");
    EXPECT_EQ(run.figures.failedReads, 3U);
}

TEST(Sampler, EndsAtOnceWhenStopIsSet) {
    ScriptedRegister reg({0x00});
    volatile std::sig_atomic_t stop = 1;
    FakeClock clock;
    const watch::testing::EngineRun run =
        runEngine(reg, {}, clock, watch::Format::Csv, nullptr, &stop);
    EXPECT_EQ(run.drained.ending, watch::Ending::Stopped);
    EXPECT_FALSE(run.figures.limitReached);
    EXPECT_EQ(reg.reads, 0U);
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
        FakeClock clock(c.clockStepNs, 5'000'000'000);
        std::vector<int> values(100, 0x00);
        values.push_back(0x40);
        ScriptedRegister reg(values);
        std::int64_t stalledAt = 0;  // the clock when the stalled read began
        reg.onRead = [&](unsigned long n) {
            if (n == 100) stalledAt = clock.ns;
            clock.ns += n == 100 ? 200'000 : c.readNs;
        };
        watch::SamplerSettings settings;
        settings.periodNs = c.periodNs;
        settings.durationNs = 2'000'000;
        const watch::testing::EngineRun run = runEngine(reg, settings, clock);
        const watch::SamplerFigures& figures = run.figures;
        const auto interval = static_cast<double>(c.intervalNs);

        EXPECT_EQ(run.drained.ending, watch::Ending::Limit);
        // From the first sample, which comes after the reads that measure the usual interval.
        const auto states = rowsOfKind(run.record, "state");
        ASSERT_EQ(states.size(), 1U);
        const auto firstNs = static_cast<std::int64_t>(std::stod(states[0][1]) * 1e9);
        const std::int64_t expected = (2'000'000 - firstNs - 200'000) / c.intervalNs;
        EXPECT_NEAR(static_cast<double>(figures.samples), static_cast<double>(expected), 3.0);
        EXPECT_NEAR(static_cast<double>(figures.intervalMedianNs), interval, interval / 128.0);
        EXPECT_NEAR(static_cast<double>(figures.intervalP99Ns), interval, interval / 128.0);
        EXPECT_NEAR(static_cast<double>(figures.usualIntervalNs), interval,
                    2.0 * static_cast<double>(c.clockStepNs));
        EXPECT_GE(figures.intervalMaxNs, 200'000);
        EXPECT_LE(figures.intervalMaxNs, 200'000 + c.intervalNs);
        EXPECT_EQ(figures.gaps, 1U);
        EXPECT_EQ(figures.gapThresholdNs, 50'000);

        const auto gaps = rowsOfKind(run.record, "gap");
        ASSERT_EQ(gaps.size(), 1U) << run.record;
        // seconds (the sample after), previous_sample_seconds (the stalled one); since the start.
        const double from = std::stod(gaps[0][gaps[0].size() - 2]);
        const double to = std::stod(gaps[0][1]);
        const double stalled = static_cast<double>(stalledAt - 5'000'000'000) / 1e9;
        EXPECT_NEAR(from, stalled, 2e-6);
        EXPECT_NEAR(to - from, 200e-6, (interval + 2000) / 1e9);
        const auto changes = rowsOfKind(run.record, "change");
        ASSERT_EQ(changes.size(), 1U) << run.record;
        const double changedAt = std::stod(changes[0][1]);
        const double sampleBefore = std::stod(changes[0][changes[0].size() - 2]);
        EXPECT_NEAR(sampleBefore, from, 1e-9);
        EXPECT_NEAR(changedAt, to, 1e-9);
        EXPECT_LT(run.record.find(",gap\n"), run.record.find(",change\n"));
    }
}

// Back to back, on the test's clock, 1000 intervals scripted after the reads that measure the
// usual interval (1 us each), the last of them ending exactly at the run's end, where no sample is
// taken. Of the 999 between samples the 500th in size is the median, 3 % are long, so the 99th
// percentile is one of those, and of the longest two 50 us is exactly the gap threshold (no gap)
// and 50.001 us one nanosecond over it (the one gap).
TEST(FastSampling, PercentilesTheGapThresholdAndTheEndOfScriptedIntervals) {
    std::vector<std::int64_t> intervals;
    for (const auto& [count, ns] : std::initializer_list<std::pair<std::size_t, std::int64_t>>{
             {499, 1'000}, {1, 1'500}, {470, 2'000}, {28, 40'000}, {1, 50'000}, {1, 50'001}}) {
        intervals.insert(intervals.end(), count, ns);
    }
    std::rotate(intervals.begin(), intervals.begin() + 600, intervals.end());  // not last
    constexpr std::size_t kMeasuring = watch::kIntervalsMeasured + 1;
    constexpr std::int64_t kMeasuringNs = kMeasuring * 1'000;
    FakeClock clock(0, 1'000'000'000);
    ScriptedRegister reg({0x00});
    // Read n of the loop is followed by the interval from sample n to sample n + 1; once they are
    // all taken, by 1 us, so that a sample taken at the end costs time too.
    reg.onRead = [&](unsigned long n) {
        const std::size_t sample = n - kMeasuring;
        clock.ns += n > kMeasuring && sample <= intervals.size() ? intervals[sample - 1] : 1'000;
    };
    watch::SamplerSettings settings;
    settings.periodNs = 0;
    settings.durationNs =
        kMeasuringNs + std::accumulate(intervals.begin(), intervals.end(), std::int64_t{0});
    const watch::testing::EngineRun run = runEngine(reg, settings, clock);
    const watch::SamplerFigures& figures = run.figures;

    EXPECT_EQ(run.drained.ending, watch::Ending::Limit);
    EXPECT_EQ(figures.samples, intervals.size()) << "none at the end";
    EXPECT_EQ(figures.usualIntervalNs, 1'000);
    EXPECT_NEAR(static_cast<double>(figures.intervalMedianNs), 1'500.0, 1'500.0 / 128);
    EXPECT_NEAR(static_cast<double>(figures.intervalP99Ns), 40'000.0, 40'000.0 / 128);
    EXPECT_EQ(figures.intervalMaxNs, 50'001);
    EXPECT_EQ(figures.gapThresholdNs, 50'000);
    EXPECT_EQ(figures.gaps, 1U);
    const auto gaps = rowsOfKind(run.record, "gap");
    ASSERT_EQ(gaps.size(), 1U) << run.record;
    const auto over = std::find(intervals.begin(), intervals.end(), 50'001);
    const std::int64_t before =
        kMeasuringNs + std::accumulate(intervals.begin(), over, std::int64_t{0});
    EXPECT_NEAR(std::stod(gaps[0][gaps[0].size() - 2]), static_cast<double>(before) / 1e9, 1e-9)
        << run.record;
}

// A stop request ends fast mode at once, also while it waits for the next tick.
TEST(FastSampling, AStopEndsItWhileItWatchesTheClock) {
    FakeClock clock(10);
    ScriptedRegister reg({0x00});
    volatile std::sig_atomic_t stop = 0;
    reg.stop = &stop;
    reg.stopAfter = watch::kIntervalsMeasured + 1 + 3;  // the third read of the loop
    watch::SamplerSettings settings;
    settings.periodNs = 500'000;
    const std::int64_t start = clock.ns;
    const watch::testing::EngineRun run =
        runEngine(reg, settings, clock, watch::Format::Csv, nullptr, &stop);
    EXPECT_EQ(run.drained.ending, watch::Ending::Stopped);
    EXPECT_EQ(reg.reads, watch::kIntervalsMeasured + 1 + 3);
    EXPECT_EQ(run.figures.samples, 3U);
    // The third read came at 1 ms, on the grid: the next period is not waited for.
    EXPECT_LT(clock.ns - start, 1'100'000);
}

// A port whose every read takes 40 us (as a test DLL under Wine): the default threshold keeps 4
// usual intervals above it, so no usual interval is a gap and a stall of 300 us is; a threshold
// asked for below twice the usual interval is raised to that.
TEST(FastSampling, TheThresholdKeepsAboveThePortsUsualInterval) {
    struct Case {
        const char* what;
        std::optional<std::int64_t> asked;
        std::int64_t threshold;
    };
    const Case cases[] = {
        {"by default", std::nullopt, 160'000},
        {"--gap 4us", 4'000, 80'000},
        {"--gap 100us", 100'000, 100'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeClock clock;
        ScriptedRegister reg({0x58});
        reg.onRead = [&](unsigned long n) { clock.ns += n == 1000 ? 300'000 : 40'000; };
        watch::SamplerSettings settings;
        settings.periodNs = 0;
        settings.durationNs = 100 * kMs;
        settings.gapNs = c.asked;
        const watch::testing::EngineRun run = runEngine(reg, settings, clock);
        EXPECT_EQ(run.figures.usualIntervalNs, 40'000);
        EXPECT_EQ(run.figures.gapThresholdNs, c.threshold);
        EXPECT_EQ(run.figures.gaps, 1U);
        EXPECT_EQ(rowsOfKind(run.record, "gap").size(), 1U);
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
    for (const auto& [period, gap] : cases) EXPECT_EQ(watch::gapFloorNs(period), gap) << period;
}

// The smallest buffer, 4096 events, which no writer empties until read 10,000: the sampler goes
// on, counts what it drops, and the first event to find room comes after the overflow's record,
// which spans the drop and holds the register at its end; the second overflow is still open when
// the sampler ends. Every change seen is either stored or counted dropped.
TEST(Overflow, TheSamplerCountsWhatAFullBufferDropsAndSaysSoInPlace) {
    Toggling port;
    watch::EventBuffer buffer(watch::kMinBufferBytes);
    watch::SamplerSettings settings;
    settings.periodNs = 0;
    settings.count = 19'999;
    std::vector<CaptureEvent> stored;
    // As the writer takes them: the buffer made ready (and its fill looked at) first.
    const auto take = [&] {
        buffer.prepare();
        while (const CaptureEvent* event = buffer.next()) stored.push_back(*event);
        buffer.release(buffer.nextToRead());
    };
    watch::Sampler sampler(port.reg, buffer, port.clock, settings, 0);
    port.reg.onRead = [&](unsigned long n) {
        port.clock.ns += 1000;
        if (n == 10'000) take();
    };
    sampler.run();
    take();
    const watch::SamplerFigures& figures = sampler.figures();
    ASSERT_TRUE(sampler.openOverflow());
    stored.push_back(*sampler.openOverflow());

    std::vector<CaptureEvent> overflows;
    unsigned long long changes = 0;
    for (std::size_t i = 0; i < stored.size(); ++i) {
        const CaptureEvent& event = stored[i];
        if (event.kind == CaptureEvent::Kind::Change) ++changes;
        if (event.kind != CaptureEvent::Kind::Overflow) continue;
        overflows.push_back(event);
        // The first dropped change came the read after the last stored one.
        ASSERT_GT(i, 0U);
        EXPECT_EQ(event.sinceNs, stored[i - 1].atNs + 1000);
        if (i + 1 < stored.size()) {
            // Read 10,000 made room: its change is the first stored after.
            EXPECT_EQ(stored[i + 1].atNs, event.atNs);
            EXPECT_EQ(stored[i + 1].value, 0x40);
            EXPECT_EQ(event.value, 0x00) << "the register before the change that found room";
        }
    }
    ASSERT_EQ(overflows.size(), 2U);
    EXPECT_EQ(figures.overflows, 2U);
    EXPECT_EQ(figures.changes, 19'999U);
    EXPECT_EQ(changes + figures.droppedChanges, figures.changes);
    EXPECT_EQ(overflows[0].count + overflows[1].count, figures.droppedChanges);
    // The buffer full, then the chunk the writer could free (the sampler's own stays until it
    // moves on), less the overflow's record.
    EXPECT_EQ(changes, 4095U + 2047U);
    EXPECT_EQ(overflows[1].atNs, figures.elapsedNs);
    EXPECT_EQ(buffer.figures().peakEvents, 4096U);
}

// The same buffer never emptied: the writer drains the 4096 events stored, then the overflow
// still open at the end, its count the summary's.
TEST(Overflow, TheWriterDrainsTheBufferThenTheOpenOverflow) {
    Toggling port;
    watch::EventBuffer buffer(watch::kMinBufferBytes);
    watch::SamplerSettings settings;
    settings.periodNs = 0;
    settings.count = 9'999;
    const watch::testing::EngineRun run =
        runEngine(port.reg, settings, port.clock, watch::Format::Jsonl, &buffer);
    EXPECT_EQ(run.drained.ending, watch::Ending::Limit);
    const std::vector<std::string> lines = watch::testing::lines(run.record);
    ASSERT_EQ(lines.size(), 4096U + 1);
    EXPECT_EQ(lines.back().rfind("{\"kind\":\"overflow\",", 0), 0U) << lines.back();
    EXPECT_NE(lines.back().find("\"changes_dropped\":" + std::to_string(9'999 - 4095)),
              std::string::npos)
        << lines.back();
    EXPECT_EQ(run.figures.droppedChanges, 9'999U - 4095U);
}

// The sampler stopped with its record stored, the writer finds the output full: it writes what
// the output takes, in whole lines, and counts the changes left waiting.
TEST(Drain, AStopWhileTheOutputIsFullCountsTheChangesWaiting) {
    std::signal(SIGPIPE, SIG_IGN);
    Toggling port;
    volatile std::sig_atomic_t stop = 0;
    port.reg.stop = &stop;
    port.reg.stopAfter = 3000;
    watch::EventBuffer buffer(watch::kDefaultBufferBytes);
    watch::SamplerSettings settings;
    settings.periodNs = 0;
    watch::Sampler sampler(port.reg, buffer, port.clock, settings, 0, &stop);
    sampler.run();
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    ASSERT_EQ(::fcntl(fds[1], F_SETPIPE_SZ, 4096), 4096);
    watch::LineOutput out(fds[1], watch::stopRequest(stop, {}));
    watch::Recorder recorder(watch::Format::Jsonl, false, 0, 0);
    watch::Drain drain(buffer, sampler, recorder, out, port.reg, [](const std::string&) {});
    const watch::DrainResult result = drain.run();
    ::close(fds[1]);
    std::string written;
    char chunk[8192];
    for (ssize_t got; (got = ::read(fds[0], chunk, sizeof chunk)) > 0;)
        written.append(chunk, static_cast<std::size_t>(got));
    ::close(fds[0]);

    EXPECT_EQ(result.ending, watch::Ending::Stopped);
    ASSERT_TRUE(out.ended().has_value());
    EXPECT_EQ(out.ended()->why, watch::OutputEnded::Why::StopRequested);
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written.back(), '\n') << "whole lines only";
    std::size_t changesWritten = 0;
    for (const std::string& line : watch::testing::lines(written))
        changesWritten += line.find("\"kind\":\"change\"") != std::string::npos;
    EXPECT_EQ(changesWritten + result.changesWaiting, sampler.figures().changes);
    EXPECT_GT(result.changesWaiting, 2000U);
}

// The real threads and clock, as fast as the port answers, every read a change for a while:
// ends at its duration with every change stored written in order, each after the gap before it.
TEST(Engine, TheSamplerAndTheWriterTogetherKeepTheRecordInOrder) {
    std::vector<int> values;
    for (int i = 0; i < 200'000; ++i) values.push_back((i / 3) % 2 == 0 ? 0x58 : 0x18);
    ScriptedRegister reg(values);
    watch::EventBuffer buffer(watch::kDefaultBufferBytes);
    watch::SamplerSettings settings;
    settings.periodNs = 0;
    settings.durationNs = 300 * kMs;
    watch::Sampler sampler(reg, buffer, watch::systemClock(), settings, base::monotonicNs());
    watch::testing::RecordFile file;
    watch::LineOutput out(file.fd(), watch::stopRequest(watch::testing::g_noStop, {}));
    watch::Recorder recorder(watch::Format::Csv, false, 0, 0);
    watch::Drain drain(buffer, sampler, recorder, out, reg, [](const std::string&) {});
    watch::DrainResult result;
    {
        auto thread = watch::SamplingThread::start(sampler, -1);
        ASSERT_TRUE(thread.ok()) << thread.failure().words;
        result = drain.run();
    }
    EXPECT_EQ(result.ending, watch::Ending::Limit);
    const watch::SamplerFigures& figures = sampler.figures();
    EXPECT_GE(figures.elapsedNs, 300 * kMs);
    EXPECT_LT(figures.elapsedNs, 350 * kMs);
    const std::vector<std::string> lines = watch::testing::lines(file.text());
    ASSERT_FALSE(lines.empty());
    double last = 0;
    std::size_t changes = 0;
    for (const std::string& line : lines) {
        const std::vector<std::string> cells = watch::testing::split(line, ',');
        const double seconds = std::stod(cells[1]);
        ASSERT_GE(seconds, last) << line;
        last = seconds;
        if (cells.back() != "change") continue;
        ++changes;
        ASSERT_LE(std::stod(cells[cells.size() - 2]), seconds) << line;
    }
    EXPECT_EQ(changes + figures.droppedChanges, figures.changes);
    EXPECT_EQ(figures.droppedChanges, 0U);
    EXPECT_GT(changes, 1000U);
}

// The output's reader gone ends the watch, also while nothing changes: the writer's wait for the
// buffer sees it. (The pipe is made once the sampler runs: its thread's descriptor table is a copy
// of the process's as it started, and a read end copied there would keep the pipe read.)
TEST(Engine, AClosedOutputEndsItEvenWhileNothingChanges) {
    std::signal(SIGPIPE, SIG_IGN);
    ScriptedRegister reg({0x00});
    watch::EventBuffer buffer(watch::kDefaultBufferBytes);
    watch::SamplerSettings settings;
    settings.periodNs = 10 * kMs;
    settings.durationNs = 5000 * kMs;
    watch::Sampler sampler(reg, buffer, watch::systemClock(), settings, base::monotonicNs());
    watch::Recorder recorder(watch::Format::Text, false, 0);
    const std::int64_t before = base::monotonicNs();
    watch::DrainResult result;
    int fds[2] = {-1, -1};
    {
        auto thread = watch::SamplingThread::start(sampler, -1);
        ASSERT_TRUE(thread.ok());
        ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
        watch::LineOutput out(fds[1], watch::stopRequest(watch::testing::g_noStop, {}));
        watch::Drain drain(buffer, sampler, recorder, out, reg, [](const std::string&) {});
        // The state at start is written; then nothing comes, and the reader goes.
        std::thread reader([&fds] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            ::close(fds[0]);
        });
        result = drain.run();
        reader.join();
    }
    ::close(fds[1]);
    EXPECT_EQ(result.ending, watch::Ending::OutputClosed);
    EXPECT_LT(base::monotonicNs() - before, 1000 * kMs);
    EXPECT_TRUE(sampler.finished());
}

}  // namespace
