// SPDX-License-Identifier: MIT
// The sampling loop on a scripted register: it stops at --count and at --duration, writes each
// line as it comes, skips failed reads, and ends on a stop signal or a closed output.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "watch/sampling.h"

namespace {

// Delivers `values` in turn, then the last one for ever; a value below 0 is a failed read.
class ScriptedRegister final : public port::StatusRegister {
  public:
    explicit ScriptedRegister(std::vector<int> values) : m_values(std::move(values)) {}
    std::string path() const override { return "scripted"; }
    port::RegisterRead read() override {
        ++reads;
        const int value = m_values[m_next < m_values.size() ? m_next++ : m_values.size() - 1];
        if (value < 0) return {std::nullopt, EIO};
        return {static_cast<std::uint8_t>(value), 0};
    }
    std::string describeFailure(int) const override { return "scripted: failed"; }
    port::ReadCall readCall() const override { return {}; }
    void letGoAfterFork() override {}
    unsigned long reads = 0;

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

std::size_t lineCount(const std::string& text) {
    std::size_t n = 0;
    for (const char c : text) n += c == '\n';
    return n;
}

volatile std::sig_atomic_t g_noStop = 0;

struct LoopRun {
    watch::LoopResult result;
    std::string out;
    std::vector<std::string> failures;
};

LoopRun run(ScriptedRegister& reg, const watch::LoopSettings& settings,
            const volatile std::sig_atomic_t& stop = g_noStop) {
    Pipe pipe;
    watch::Recorder recorder(watch::Format::Csv, false, 0);
    watch::LineOutput out(pipe.fds[1]);
    LoopRun got;
    got.result = watch::runSampling(
        reg, recorder, settings, out,
        [&got](const std::string& line) { got.failures.push_back(line); }, stop,
        watch::monotonicNs());
    got.out = pipe.drain();
    return got;
}

TEST(SamplingLoop, StopsAfterCountChanges) {
    ScriptedRegister reg({0x00, 0x00, 0x40, 0x40, 0x07, 0x00, 0x08, 0x00, 0x40});
    watch::LoopSettings settings;
    settings.periodMs = 1;
    settings.count = 3;
    const LoopRun got = run(reg, settings);
    EXPECT_EQ(got.result.ending, watch::Ending::Limit);
    // The state at start and three changes (0x07 changes no watched line).
    EXPECT_EQ(lineCount(got.out), 4U) << got.out;
    EXPECT_EQ(reg.reads, 7U);
    EXPECT_EQ(got.result.figures.samples, 7U);
}

TEST(SamplingLoop, StopsAtTheDurationHavingSampledEveryPeriod) {
    ScriptedRegister reg({0x00});
    watch::LoopSettings settings;
    settings.periodMs = 2;
    settings.durationNs = 200'000'000;
    const std::int64_t before = watch::monotonicNs();
    const LoopRun got = run(reg, settings);
    const std::int64_t took = watch::monotonicNs() - before;
    EXPECT_EQ(got.result.ending, watch::Ending::Limit);
    EXPECT_GE(took, 200'000'000);
    EXPECT_LT(took, 400'000'000);
    // A tick every 2 ms, less those a stalled machine made the loop skip: each late tick skipped
    // at most as many as the latest one did, and the loop says how many came late.
    const watch::RunFigures& figures = got.result.figures;
    const unsigned long long skipped =
        figures.lateTicks * static_cast<unsigned long long>(figures.latestNs / 2'000'000);
    EXPECT_GE(figures.samples + skipped, 95U)
        << figures.lateTicks << " ticks late, the latest by " << figures.latestNs << " ns";
    EXPECT_LE(figures.samples, 101U);
    EXPECT_GE(figures.elapsedNs, 200'000'000);
    EXPECT_EQ(lineCount(got.out), 1U);
}

TEST(SamplingLoop, FailedReadsAreCountedToldOnceAndNotRecorded) {
    ScriptedRegister reg({0x00, -1, -1, -1, 0x00, 0x40, -1, 0x00});
    watch::LoopSettings settings;
    settings.periodMs = 1;
    settings.count = 2;
    const LoopRun got = run(reg, settings);
    EXPECT_EQ(got.result.figures.failedReads, 4U);
    EXPECT_EQ(got.result.figures.samples, 4U);
    ASSERT_EQ(got.failures.size(), 4U);  // two runs: each told, and its end told
    EXPECT_NE(got.failures[0].find("scripted: failed"), std::string::npos);
    EXPECT_NE(got.failures[1].find("works again after 3 failed reads"), std::string::npos);
    EXPECT_EQ(lineCount(got.out), 3U);
}

TEST(SamplingLoop, EndsAtOnceWhenStopIsSet) {
    ScriptedRegister reg({0x00});
    volatile std::sig_atomic_t stop = 1;
    watch::LoopSettings settings;
    const LoopRun got = run(reg, settings, stop);
    EXPECT_EQ(got.result.ending, watch::Ending::Stopped);
    EXPECT_EQ(reg.reads, 0U);
}

TEST(SamplingLoop, ClosedOutputEndsItEvenWhileNothingChanges) {
    ScriptedRegister reg({0x00});
    Pipe pipe;
    ::close(pipe.fds[0]);
    pipe.fds[0] = -1;
    std::signal(SIGPIPE, SIG_IGN);
    watch::Recorder recorder(watch::Format::Text, false, 0);
    watch::LineOutput out(pipe.fds[1]);
    watch::LoopSettings settings;
    settings.periodMs = 10;
    settings.durationNs = 5'000'000'000;
    // The state at start finds the reader gone.
    const watch::LoopResult first = watch::runSampling(
        reg, recorder, settings, out, [](const std::string&) {}, g_noStop, watch::monotonicNs());
    EXPECT_EQ(first.ending, watch::Ending::OutputClosed);
    EXPECT_TRUE(out.closed());

    // Nothing to write for a second: the look at the reader ends it.
    ScriptedRegister still({0x00});
    Pipe quiet;
    watch::Recorder started(watch::Format::Text, false, 0);
    started.sample(0, 0x00);
    watch::LineOutput quietOut(quiet.fds[1]);
    ::close(quiet.fds[0]);
    quiet.fds[0] = -1;
    const std::int64_t before = watch::monotonicNs();
    const watch::LoopResult second = watch::runSampling(
        still, started, settings, quietOut, [](const std::string&) {}, g_noStop,
        watch::monotonicNs());
    EXPECT_EQ(second.ending, watch::Ending::OutputClosed);
    EXPECT_LT(watch::monotonicNs() - before, 2'000'000'000);
}

}  // namespace
