// SPDX-License-Identifier: MIT
// The set, walk, alternate, toggle and replay commands.
#include "run_command.h"

#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "raw_terminal.h"
#include "simport/pin_patterns.h"
#include "stop_signals.h"

namespace simport {
namespace {

int writeFailed(const std::string& error) {
    std::fprintf(stderr, "quorin-simport: %s\n", error.c_str());
    return 1;
}

void addMilliseconds(timespec& time, unsigned ms) {
    time.tv_sec += static_cast<time_t>(ms / 1000);
    time.tv_nsec += static_cast<long>(ms % 1000) * 1'000'000L;
    if (time.tv_nsec >= 1'000'000'000L) {
        time.tv_sec += 1;
        time.tv_nsec -= 1'000'000'000L;
    }
}

bool before(const timespec& a, const timespec& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// Sleeps until `deadline`; false when a stop signal came first.
bool sleepUntil(const timespec& deadline) {
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
        if (stopRequested()) return false;
    }
    return !stopRequested();
}

// Writes valueAt(0), valueAt(1), ... one per period, on a fixed grid of absolute deadlines so the
// period does not drift; after a long stall (a suspended machine) the grid restarts from now.
int runTimed(const Command& command, SimPortFile& file, std::uint8_t (*valueAt)(std::size_t),
             bool tellEachStep) {
    timespec next{};
    ::clock_gettime(CLOCK_MONOTONIC, &next);
    for (std::size_t step = 0; !command.count || step < *command.count; ++step) {
        const std::uint8_t value = valueAt(step);
        std::string error;
        if (!file.write(value, error)) return writeFailed(error);
        if (tellEachStep) {
            std::printf("pin %d high (status 0x%02X)\n", kPins[step % kPins.size()].number,
                        unsigned{value});
            std::fflush(stdout);
        }
        if (command.count && step + 1 == *command.count) break;
        addMilliseconds(next, command.periodMs);
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        timespec late = next;
        addMilliseconds(late, command.periodMs);
        if (before(late, now)) next = now;
        if (!sleepUntil(next)) break;
    }
    return 0;
}

std::int64_t monotonicNs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Each step at its time after the first, on the monotonic clock's absolute deadlines counted from
// when the first step is read. A busy machine can wake us late, and then the replay is
// not the record's timing: the closing line says how late the latest write came, so whoever
// watches it knows what to trust. Its deadlines cannot overflow: no step comes later than
// kLatestReplayNs after the first.
int runReplay(ReplaySource& record, SimPortFile& file) {
    std::optional<std::int64_t> startNs;
    std::int64_t latestNs = 0;
    std::size_t done = 0;
    std::string error;
    bool writeFailedMeanwhile = false;
    const ReplaySource::Outcome outcome = record.replay(
        [&](const ReplayStep& step) {
            if (!startNs) startNs = monotonicNs();
            const std::int64_t at = *startNs + step.atNs;
            const timespec due{static_cast<time_t>(at / 1'000'000'000),
                               static_cast<long>(at % 1'000'000'000)};
            if (!sleepUntil(due)) return false;
            if (!file.write(step.value, error)) {
                writeFailedMeanwhile = true;
                return false;
            }
            if (const std::int64_t late = monotonicNs() - at; late > latestNs) latestNs = late;
            ++done;
            return true;
        },
        error);
    if (writeFailedMeanwhile) return writeFailed(error);
    // Out of how many: a checked file knows; a pipe knows once it has been read to its end.
    if (const std::optional<std::size_t> all =
            outcome == ReplaySource::Outcome::Done ? done : record.checkedSteps())
        std::printf("replayed %zu of %zu steps", done, *all);
    else
        std::printf("replayed %zu steps before the record's end", done);
    std::printf("; the latest write came %.3f ms after its time\n",
                static_cast<double>(latestNs) / 1e6);
    std::fflush(stdout);
    if (outcome != ReplaySource::Outcome::Refused) return 0;
    std::fprintf(stderr, "quorin-simport: %s\n", error.c_str());
    return 2;
}

void showStatus(std::uint8_t status, const char* lineEnd) {
    std::printf("status 0x%02X ", unsigned{status});
    for (std::size_t i = 0; i < kPins.size(); ++i) {
        std::printf(" %zu:pin %d [%c]", i + 1, kPins[i].number,
                    (status & kPins[i].mask) != 0 ? 'x' : ' ');
    }
    std::printf("%s", lineEnd);
    std::fflush(stdout);
}

int runToggle(SimPortFile& file) {
    std::uint8_t status = file.read().value_or(0);
    const RawTerminal terminal{STDIN_FILENO};
    // Raw mode turns off the terminal's own newline translation.
    const char* lineEnd = terminal.active() ? "\r\n" : "\n";
    std::printf("keys 1-5 toggle pins 10, 11, 12, 13, 15; q quits%s", lineEnd);
    showStatus(status, lineEnd);
    for (;;) {
        char key = 0;
        const ssize_t got = ::read(STDIN_FILENO, &key, 1);
        if (got < 0 && errno == EINTR && !stopRequested()) continue;
        // End of input, a stop signal, q, or Ctrl+C / Ctrl+D (raw mode delivers them as bytes).
        if (got <= 0 || key == 'q' || key == 'Q' || key == 0x03 || key == 0x04) return 0;
        const std::optional<std::uint8_t> toggled = toggleKey(status, key);
        if (!toggled) continue;
        status = *toggled;
        std::string error;
        if (!file.write(status, error)) return writeFailed(error);
        showStatus(status, lineEnd);
    }
}

}  // namespace

int runCommand(const Command& command, SimPortFile& file, ReplaySource* record) {
    std::string error;
    switch (command.mode) {
        case Mode::Set:
            return file.write(command.value, error) ? 0 : writeFailed(error);
        case Mode::Walk:
            return runTimed(command, file, walkValue, true);
        case Mode::Alternate:
            return runTimed(command, file, alternateValue, false);
        case Mode::Toggle:
            return runToggle(file);
        case Mode::Replay:
            return runReplay(*record, file);
    }
    return 1;
}

}  // namespace simport
