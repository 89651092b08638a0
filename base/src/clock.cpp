// SPDX-License-Identifier: MIT
// Clock reads and absolute sleeps on CLOCK_MONOTONIC, and local time, on Linux.
#include "base/clock.h"

#include <time.h>

#include <cerrno>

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

bool sleepTowards(std::int64_t deadlineNs) {
    const timespec due{static_cast<time_t>(deadlineNs / kSecondNs),
                       static_cast<long>(deadlineNs % kSecondNs)};
    return ::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr) != EINTR;
}

LocalTime localTime(std::int64_t seconds) {
    const time_t at = static_cast<time_t>(seconds);
    LocalTime local;
    localtime_r(&at, &local.fields);
    local.utcOffsetS = local.fields.tm_gmtoff;
    return local;
}

}  // namespace base
