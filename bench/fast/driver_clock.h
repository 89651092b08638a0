// SPDX-License-Identifier: MIT
// What the port drivers of bench/fast share: the clocks they time edges by, a wait that watches
// the clock, and their arguments read as whole numbers.
#pragma once

#include <time.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace bench {

inline constexpr std::int64_t kSecondNs = 1'000'000'000;

inline std::int64_t clockNs(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return now.tv_sec * kSecondNs + now.tv_nsec;
}
inline std::int64_t nowNs() { return clockNs(CLOCK_MONOTONIC); }
inline std::int64_t wallNs() { return clockNs(CLOCK_REALTIME); }

// Watched, not slept for: a sleep wakes tens of microseconds late.
inline void waitUntil(std::int64_t deadline) {
    while (nowNs() < deadline) {
    }
}

// A whole number, or -1 for anything else.
inline long parseLong(const char* text) {
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    return errno == 0 && end != text && *end == '\0' ? value : -1;
}

}  // namespace bench
