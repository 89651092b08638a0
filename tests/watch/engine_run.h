// SPDX-License-Identifier: MIT
// The capture engine in the watch tests: a scripted register, a clock the test moves, and one
// run of the sampler and the writer into a record read back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "port/status_register.h"
#include "watch/drain.h"
#include "watch/event_buffer.h"
#include "watch/line_output.h"
#include "watch/record.h"
#include "watch/sampler.h"

namespace watch::testing {

// Delivers `values` in turn, then the last one for ever (or from the first again, with `repeat`);
// a value below 0 is a failed read. With
// `stop` set, it raises that flag at read number `stopAfter`; `onRead` is told each read's number
// before it is answered.
class ScriptedRegister final : public port::StatusRegister {
  public:
    explicit ScriptedRegister(std::vector<int> values) : m_values(std::move(values)) {}
    std::string path() const override { return "scripted"; }
    port::RegisterRead read() override {
        ++reads;
        if (stop != nullptr && reads == stopAfter) *stop = 1;
        if (onRead) onRead(reads);
        const std::size_t at =
            repeat ? m_next++ % m_values.size() : std::min(m_next++, m_values.size() - 1);
        const int value = m_values[at];
        if (value < 0) return port::callFailed(EIO);
        return static_cast<std::uint8_t>(value);
    }
    std::string describeFailure(const port::ReadFailure&) const override {
        return "scripted: failed";
    }
    port::ReadCall readCall() const override { return {}; }
    void letGoAfterFork() override {}

    unsigned long reads = 0;
    bool repeat = false;
    std::function<void(unsigned long)> onRead;
    volatile std::sig_atomic_t* stop = nullptr;
    unsigned long stopAfter = 0;

  private:
    std::vector<int> m_values;
    std::size_t m_next = 0;
};

// Time moves only as the test says: `step` each look at the clock, and a sleep reaches its
// deadline at once.
class FakeClock final : public SamplerClock {
  public:
    explicit FakeClock(std::int64_t stepNs = 0, std::int64_t startNs = 0)
        : ns(startNs), step(stepNs) {}
    std::int64_t now() override { return ns += step; }
    void sleepTowards(std::int64_t deadlineNs) override {
        if (deadlineNs > ns) ns = deadlineNs;
    }
    std::int64_t ns;
    std::int64_t step;
};

// A register whose every read is a change (0x00, 0x40, 0x00, ... for ever), at 1 us a read.
struct Toggling {
    FakeClock clock;
    ScriptedRegister reg{{0x00, 0x40}};
    Toggling() {
        reg.repeat = true;
        reg.onRead = [this](unsigned long) { clock.ns += 1000; };
    }
};

// A file of the test's own that the record is written to (a regular file takes any batch whole).
class RecordFile {
  public:
    RecordFile() : m_file(std::tmpfile()) { EXPECT_NE(m_file, nullptr); }
    ~RecordFile() {
        if (m_file != nullptr) std::fclose(m_file);
    }
    int fd() const { return ::fileno(m_file); }
    std::string text() const {
        std::string text;
        char buffer[65536];
        for (off_t at = 0;;) {
            const ssize_t got = ::pread(fd(), buffer, sizeof buffer, at);
            if (got <= 0) return text;
            text.append(buffer, static_cast<std::size_t>(got));
            at += got;
        }
    }

  private:
    std::FILE* m_file;
};

inline volatile std::sig_atomic_t g_noStop = 0;

struct EngineRun {
    std::string record;             // what the writer wrote
    std::vector<std::string> told;  // what it said on standard error
    SamplerFigures figures;
    BufferFigures buffer;
    DrainResult drained;
};

// One watch of `reg`: the sampler runs to its end first, on this thread, then the writer drains
// what it stored (so the run does not depend on how two threads interleave). `buffer` may be the
// test's own, for one that fills.
inline EngineRun runEngine(port::StatusRegister& reg, const SamplerSettings& settings,
                           SamplerClock& clock, Format format = Format::Csv,
                           EventBuffer* buffer = nullptr,
                           const volatile std::sig_atomic_t* stopFlag = &g_noStop,
                           const std::optional<Trigger>& trigger = std::nullopt) {
    EventBuffer own(kDefaultBufferBytes);
    EventBuffer& events = buffer != nullptr ? *buffer : own;
    Sampler sampler(reg, events, clock, settings, clock.now(), stopFlag);
    sampler.run();
    RecordFile file;
    LineOutput out(file.fd(), stopRequest(*stopFlag, {}));
    Recorder recorder(format, false, 0, settings.periodNs, trigger.has_value());
    EngineRun run;
    Drain drain(
        events, sampler, recorder, out, reg,
        [&run](const std::string& line) { run.told.push_back(line); }, trigger);
    run.drained = drain.run();
    run.record = file.text();
    run.figures = sampler.figures();
    run.buffer = events.figures();
    return run;
}

}  // namespace watch::testing
