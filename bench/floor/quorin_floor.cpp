// SPDX-License-Identifier: MIT
// The least any program can do for the monitor's job: no window, one read of the status register
// every 2 ms on the steady clock's grid. The benchmarks set quorin's CPU against it.
//
// It reads whatever /dev/port is: the benchmark script shows it the same simulated port as the
// other programs, and it runs until a signal ends it.
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr off_t kStatusRegister = 0x379;
constexpr std::int64_t kPeriodNs = 2'000'000;
constexpr std::int64_t kSecondNs = 1'000'000'000;

std::int64_t nowNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * kSecondNs + now.tv_nsec;
}

}  // namespace

int main() {
    const int port = ::open("/dev/port", O_RDONLY | O_CLOEXEC);
    if (port < 0) {
        std::fprintf(stderr, "quorin_floor: cannot open /dev/port: %s\n", std::strerror(errno));
        return 1;
    }
    // On the 2 ms grid, as quorin's ticks are.
    std::int64_t due = nowNs() / kPeriodNs * kPeriodNs;
    for (;;) {
        due += kPeriodNs;
        const timespec at{static_cast<time_t>(due / kSecondNs), static_cast<long>(due % kSecondNs)};
        int slept = 0;
        while ((slept = clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr)) == EINTR) {
        }
        if (slept != 0) return 1;
        std::uint8_t status = 0;
        if (::pread(port, &status, 1, kStatusRegister) != 1) {
            std::fprintf(stderr, "quorin_floor: cannot read /dev/port: %s\n", std::strerror(errno));
            return 1;
        }
        // Ticks missed while the machine stalled are skipped, not made up with a burst of reads.
        const std::int64_t now = nowNs();
        if (now - due >= kPeriodNs) due = now / kPeriodNs * kPeriodNs;
    }
}
