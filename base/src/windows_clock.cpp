// SPDX-License-Identifier: MIT
// Clock reads and absolute sleeps on Windows: the performance counter, slept on with a
// high-resolution waitable timer, and local time.
#include <windows.h>

#include "base/clock.h"

namespace base {
namespace {

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
constexpr DWORD CREATE_WAITABLE_TIMER_HIGH_RESOLUTION = 0x00000002;
#endif

// FILETIME counts 100 ns from 1601-01-01; the Unix epoch is this many of them later.
constexpr std::int64_t kUnixEpochFiletime = 116'444'736'000'000'000;

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar (Howard Hinnant's
// days_from_civil): the two broken-down times of one instant, local and UTC, give the offset.
std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day) {
    year -= month <= 2;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

std::int64_t secondsOf(const std::tm& fields) {
    return daysFromCivil(fields.tm_year + 1900, static_cast<unsigned>(fields.tm_mon + 1),
                         static_cast<unsigned>(fields.tm_mday)) *
               86400 +
           fields.tm_hour * 3600 + fields.tm_min * 60 + fields.tm_sec;
}

std::int64_t counterFrequency() {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return frequency.QuadPart;
}

// The waits: a timer for the deadline, one a thread (a timer set by one thread moves another's
// due time, and its firing releases one waiting thread only), and the event wakeSleepers sets,
// one for the process. A high-resolution timer where Windows has one (Windows 10 1803 on);
// otherwise a plain one with the system's timer period brought down to 1 ms for the life of the
// process, so that a 2 ms period holds.
HANDLE wakeEvent() {
    static const HANDLE woken = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    return woken;
}

struct Sleeper {
    HANDLE timer = nullptr;
    HANDLE woken = wakeEvent();

    Sleeper() {
        timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                       TIMER_ALL_ACCESS);
        if (timer == nullptr) {
            timer = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
            static const bool finer = timeBeginPeriod(1) == TIMERR_NOERROR;
            (void)finer;
        }
    }
    ~Sleeper() {
        if (timer != nullptr) CloseHandle(timer);
    }
};

Sleeper& sleeper() {
    thread_local Sleeper made;
    return made;
}

}  // namespace

std::int64_t monotonicNs() {
    static const std::int64_t frequency = counterFrequency();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    // In two parts, so that the product cannot overflow however long the machine has run.
    const std::int64_t ticks = counter.QuadPart;
    return ticks / frequency * kSecondNs + ticks % frequency * kSecondNs / frequency;
}

std::int64_t realtimeNs() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const std::int64_t filetime = static_cast<std::int64_t>(
        (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime);
    return (filetime - kUnixEpochFiletime) * 100;
}

bool sleepTowards(std::int64_t deadlineNs) {
    Sleeper& waits = sleeper();
    if (WaitForSingleObject(waits.woken, 0) == WAIT_OBJECT_0) return false;
    const std::int64_t left = deadlineNs - monotonicNs();
    if (left <= 0) return true;
    // Relative, in 100 ns units: an absolute due time would be on the wall clock, which jumps.
    LARGE_INTEGER due;
    due.QuadPart = -(left + 99) / 100;
    if (waits.timer == nullptr ||
        SetWaitableTimer(waits.timer, &due, 0, nullptr, nullptr, FALSE) == FALSE) {
        // No timer: a plain timed wait, to the millisecond, on the event alone.
        return WaitForSingleObject(waits.woken, static_cast<DWORD>((left + 999'999) / 1'000'000)) !=
               WAIT_OBJECT_0;
    }
    const HANDLE both[2] = {waits.woken, waits.timer};
    if (WaitForMultipleObjects(2, both, FALSE, INFINITE) == WAIT_OBJECT_0) return false;
    // A timer may fire a little before the counter reads the deadline: the caller sleeps again.
    return monotonicNs() >= deadlineNs || sleepTowards(deadlineNs);
}

LocalTime localTime(std::int64_t seconds) {
    const time_t at = static_cast<time_t>(seconds);
    LocalTime local;
    std::tm utc{};
    localtime_s(&local.fields, &at);
    gmtime_s(&utc, &at);
    local.utcOffsetS = static_cast<long>(secondsOf(local.fields) - secondsOf(utc));
    return local;
}

void wakeSleepers() { SetEvent(wakeEvent()); }

}  // namespace base
