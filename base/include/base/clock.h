// SPDX-License-Identifier: MIT
// The clocks our tools keep time by, in nanoseconds, and waiting until a time on them.
#pragma once

#include <time.h>

#include <cerrno>
#include <cstdint>
#include <string>

namespace base {

inline constexpr std::int64_t kSecondNs = 1'000'000'000;

std::int64_t monotonicNs();
std::int64_t realtimeNs();

// Sleeps until the monotonic clock reads `deadlineNs` (an absolute time, so a late wake-up does
// not push the next one later). A signal ends the sleep early when `stopped()` says so by then;
// other signals only resume it. True when the deadline was reached, false when stopped.
template <typename Stopped>
bool sleepUntil(std::int64_t deadlineNs, Stopped stopped) {
    const timespec due{static_cast<time_t>(deadlineNs / kSecondNs),
                       static_cast<long>(deadlineNs % kSecondNs)};
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr) == EINTR) {
        if (stopped()) return false;
    }
    return !stopped();
}

// "12.345678": seconds with microseconds, as records stamp their times.
std::string secondsText(std::int64_t ns);
// "3.000": milliseconds with microseconds, as summaries give intervals and delays.
std::string millisecondsText(std::int64_t ns);

}  // namespace base
