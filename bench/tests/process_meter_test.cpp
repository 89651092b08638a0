// SPDX-License-Identifier: MIT
// CPU time and peak memory as /proc shows them.
#include "process_meter.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <memory>
#include <thread>

namespace {

std::chrono::nanoseconds processCpuTime() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

TEST(StatusField, FindsTheNumberOfTheNamedFieldOnly) {
    const std::string status =
        "Name:\tquorin\nVmPeak:\t  300000 kB\nVmHWM:\t   41234 kB\nVmRSS:\t   40000 kB\n";
    EXPECT_EQ(bench::statusField(status, "VmHWM"), 41234);
    EXPECT_EQ(bench::statusField(status, "VmRSS"), 40000);
    EXPECT_FALSE(bench::statusField(status, "VmSwap"));
    EXPECT_FALSE(bench::statusField(status, "Name"));  // no number there
    EXPECT_FALSE(bench::statusField("VmHWMX:\t12 kB\n", "VmHWM"));
}

TEST(PeakResident, GrowsWithMemoryTouched) {
    const std::optional<long> before = bench::peakResidentKib(getpid());
    ASSERT_TRUE(before);
    constexpr std::size_t kBytes = 64u << 20;
    const std::unique_ptr<char[]> block(new char[kBytes]);
    std::memset(block.get(), 1, kBytes);
    const std::optional<long> after = bench::peakResidentKib(getpid());
    ASSERT_TRUE(after);
    EXPECT_GE(*after - *before, 60'000);
    EXPECT_EQ(block[kBytes / 2], 1);
}

TEST(CpuTime, CountsThisProcessAndNothingForOneThatIsGone) {
    // Spend some CPU, then sleep: on a busy machine a task that has not yet been taken off the
    // CPU can still show 0 in schedstat, and the sleep makes the kernel account its time.
    const auto busyUntil = processCpuTime() + std::chrono::milliseconds(20);
    while (processCpuTime() < busyUntil) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto mine = bench::cpuTime(getpid());
    ASSERT_TRUE(mine);
    EXPECT_GE(*mine, busyUntil);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(0);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    EXPECT_FALSE(bench::cpuTime(child));
    EXPECT_FALSE(bench::peakResidentKib(child));
}

TEST(TreeCpuTime, AddsTheChildrensTimeToTheProcesss) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const auto busyUntil = processCpuTime() + std::chrono::milliseconds(50);
        while (processCpuTime() < busyUntil) {
        }
        (void)!write(ready[1], "x", 1);
        pause();
        _exit(0);
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto mine = bench::cpuTime(getpid());
    const auto tree = bench::treeCpuTime(getpid());
    ASSERT_TRUE(mine && tree);
    EXPECT_GE(*tree - *mine, std::chrono::milliseconds(50)) << "the child's time is counted";
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
}

}  // namespace
