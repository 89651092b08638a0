// SPDX-License-Identifier: MIT
// The clocks our tools keep time by, in nanoseconds, and waiting until a time on them.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace base {

inline constexpr std::int64_t kSecondNs = 1'000'000'000;
inline constexpr std::int64_t kMillisecondNs = 1'000'000;

std::int64_t monotonicNs();
std::int64_t realtimeNs();

// One sleep towards `deadlineNs` on the monotonic clock (an absolute time, so a late wake-up
// does not push the next one later): true when it was reached, false when something cut the
// sleep short (on Linux a signal, on Windows wakeSleepers()).
bool sleepTowards(std::int64_t deadlineNs);

// Sleeps until the monotonic clock reads `deadlineNs`. An interruption ends the sleep early when
// `stopped()` says so by then; otherwise the sleep goes on. True when the deadline was reached,
// false when stopped.
template <typename Stopped>
bool sleepUntil(std::int64_t deadlineNs, Stopped stopped) {
    while (!sleepTowards(deadlineNs)) {
        if (stopped()) return false;
    }
    return !stopped();
}

#ifdef _WIN32
// Windows has no signal to interrupt a sleep: a stop request (a console control handler, on its
// own thread) calls this, and every sleep from then on returns at once, cut short.
void wakeSleepers();
#endif

// The local time of `seconds` since the epoch, and how far ahead of UTC it is.
struct LocalTime {
    std::tm fields{};
    long utcOffsetS = 0;
};
LocalTime localTime(std::int64_t seconds);

// "12.345678": seconds with microseconds, as records stamp their times.
std::string secondsText(std::int64_t ns);
// "3.000": milliseconds with microseconds, as summaries give intervals and delays.
std::string millisecondsText(std::int64_t ns);
// "12.345": microseconds to the nanosecond.
std::string microsecondsText(std::int64_t ns);

}  // namespace base
