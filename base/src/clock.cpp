// SPDX-License-Identifier: MIT
// Clock reads and absolute sleeps on CLOCK_MONOTONIC.
#include "base/clock.h"

#include <time.h>

#include <cerrno>
#include <cstdio>

namespace base {
namespace {

std::int64_t clockNs(clockid_t clock) {
    timespec now{};
    ::clock_gettime(clock, &now);
    return static_cast<std::int64_t>(now.tv_sec) * kSecondNs + now.tv_nsec;
}

}  // namespace

std::int64_t monotonicNs() { return clockNs(CLOCK_MONOTONIC); }
std::int64_t realtimeNs() { return clockNs(CLOCK_REALTIME); }

bool sleepUntil(std::int64_t deadlineNs, const volatile std::sig_atomic_t& stop) {
    const timespec due{static_cast<time_t>(deadlineNs / kSecondNs),
                       static_cast<long>(deadlineNs % kSecondNs)};
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr) == EINTR) {
        if (stop != 0) return false;
    }
    return stop == 0;
}

std::string secondsText(std::int64_t ns) {
    char text[40];
    std::snprintf(text, sizeof text, "%.6f", static_cast<double>(ns) / 1e9);
    return text;
}

std::string millisecondsText(std::int64_t ns) {
    char text[40];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(ns) / 1e6);
    return text;
}

}  // namespace base
