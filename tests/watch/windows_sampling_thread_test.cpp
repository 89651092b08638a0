// SPDX-License-Identifier: MIT
// The sampler's thread on Windows: it takes the priority of the thread that starts it (the
// time-critical one of --realtime, or normal) and runs on the processor --cpu names.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "base/clock.h"
#include "port/status_register.h"
#include "watch/event_buffer.h"
#include "watch/sampler.h"
#include "watch/sampling_thread.h"

namespace {

// Reads 0x58 for ever, noting the priority and the processor of the thread that reads.
class WhereReadRegister final : public port::StatusRegister {
  public:
    std::string path() const override { return "where-read"; }
    port::RegisterRead read() override {
        priority.store(GetThreadPriority(GetCurrentThread()));
        processor.store(static_cast<int>(GetCurrentProcessorNumber()));
        return std::uint8_t{0x58};
    }
    port::ReadCall readCall() const override { return {}; }
    void letGoAfterFork() override {}

    std::atomic<int> priority{-100};
    std::atomic<int> processor{-1};
};

// The highest processor the process may run on: not the one it happens to start on.
int lastProcessor() {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) == FALSE) return 0;
    int last = 0;
    for (int cpu = 0; cpu < static_cast<int>(sizeof process * 8); ++cpu) {
        if (((process >> cpu) & 1) != 0) last = cpu;
    }
    return last;
}

// Samples for 50 ms on a thread started from one at `priority`, on `cpu` (-1: any).
void sampleFrom(int priority, int cpu, WhereReadRegister& reg) {
    watch::EventBuffer buffer(1 << 20);
    watch::SamplerSettings settings;
    settings.periodNs = 1'000'000;
    settings.durationNs = 50'000'000;
    watch::Sampler sampler(reg, buffer, watch::systemClock(), settings, base::monotonicNs());
    const int before = GetThreadPriority(GetCurrentThread());
    ASSERT_NE(SetThreadPriority(GetCurrentThread(), priority), FALSE);
    auto thread = watch::SamplingThread::start(sampler, cpu);
    SetThreadPriority(GetCurrentThread(), before);
    ASSERT_TRUE(thread) << thread.failure().words;
    thread->reset();
    EXPECT_TRUE(sampler.figures().limitReached);
    EXPECT_GT(sampler.figures().samples, 10U);
}

TEST(WindowsSamplingThread, TakesThePriorityOfTheThreadThatStartsIt) {
    for (const int priority : {THREAD_PRIORITY_TIME_CRITICAL, THREAD_PRIORITY_NORMAL}) {
        WhereReadRegister reg;
        sampleFrom(priority, -1, reg);
        EXPECT_EQ(reg.priority.load(), priority);
    }
}

TEST(WindowsSamplingThread, RunsOnTheProcessorAskedFor) {
    const int cpu = lastProcessor();
    WhereReadRegister reg;
    sampleFrom(THREAD_PRIORITY_NORMAL, cpu, reg);
    EXPECT_EQ(reg.processor.load(), cpu);
}

}  // namespace
