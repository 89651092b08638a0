// SPDX-License-Identifier: MIT
// The set, walk, alternate, pulses, toggle and replay commands.
#include "run_command.h"

#include <sys/inotify.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "base/clock.h"
#include "base/escaping.h"
#include "base/numbers.h"
#include "pin_table.h"
#include "raw_terminal.h"
#include "simport/pin_patterns.h"
#include "stop_signals.h"

namespace simport {
namespace {

int writeFailed(const std::string& error) {
    std::fprintf(stderr, "quorin-simport: %s\n", base::printableText(error).c_str());
    return 1;
}

// 0 when the byte was written, else the failure told and status 1.
int written(const base::Result<void>& wrote) {
    return wrote ? 0 : writeFailed(wrote.failure().words);
}

// Sleeps until `deadlineNs` on the monotonic clock; false when a stop signal came first.
bool sleepUntil(std::int64_t deadlineNs) { return base::sleepUntil(deadlineNs, stopRequested); }

// Writes valueAt(0), valueAt(1), ... one per period, on a fixed grid of absolute deadlines so the
// period does not drift; after a long stall (a suspended machine) the grid restarts from now.
int runTimed(const Command& command, SimPortFile& file, std::uint8_t (*valueAt)(std::size_t),
             bool tellEachStep) {
    const std::int64_t period = static_cast<std::int64_t>(command.periodMs) * 1'000'000;
    std::int64_t next = base::monotonicNs();
    for (std::size_t step = 0; !command.count || step < *command.count; ++step) {
        const std::uint8_t value = valueAt(step);
        if (const int status = written(file.write(value)); status != 0) return status;
        if (tellEachStep) {
            std::printf("pin %d high (status %s)\n", kPinTable[step % kPinTable.size()].pin,
                        base::hexByte(value).c_str());
            std::fflush(stdout);
        }
        if (command.count && step + 1 == *command.count) break;
        next += period;
        if (const std::int64_t now = base::monotonicNs(); next + period < now) next = now;
        if (!sleepUntil(next)) break;
    }
    return 0;
}

// "5 us", "10 ms", "2 s": a duration given as a whole number of its unit, in that unit.
std::string wholeDuration(std::int64_t ns) {
    if (ns % 1'000'000'000 == 0) return std::to_string(ns / 1'000'000'000) + " s";
    if (ns % 1'000'000 == 0) return std::to_string(ns / 1'000'000) + " ms";
    return std::to_string(ns / 1'000) + " us";
}

// A pulse's edges are timed by watching the clock: a sleep wakes tens of microseconds late on a
// kernel without real-time patches, longer than a short pulse. So the wait sleeps until this long
// before an edge, and watches the clock from there.
constexpr std::int64_t kWatchedNs = 200'000;

// Waits until the monotonic clock reads `deadlineNs`, asleep until shortly before it. A stop
// request does not cut it short, so that a pulse begun is always ended.
void waitForEdge(std::int64_t deadlineNs) {
    const std::int64_t wake = deadlineNs - kWatchedNs;
    while (base::monotonicNs() < wake) base::sleepTowards(wake);
    while (base::monotonicNs() < deadlineNs) {
    }
}

// Pin 10 flipped for the width once every period, each edge on the clock (waitForEdge). The widths
// it tells are from the end of the write that flipped the line to the end of the one that put it
// back, as they were on the port, not as asked: a machine that stops this process mid-pulse
// stretches that pulse, and the longest width shows it. A stop request ends it between pulses,
// never with the line left flipped.
int runPulses(const Command& command, SimPortFile& file) {
    const std::uint8_t resting = file.read().value_or(0);
    const std::uint8_t pulsed = pulsedValue(resting);
    std::printf("pin 10 pulses: %s for %s every %s (status %s, %s during a pulse)\n",
                (pulsed & kPulsedPinMask) != 0 ? "high" : "low",
                wholeDuration(command.pulseWidthNs).c_str(),
                wholeDuration(command.pulsePeriodNs).c_str(), base::hexByte(resting).c_str(),
                base::hexByte(pulsed).c_str());
    std::fflush(stdout);
    std::int64_t shortest = INT64_MAX;
    std::int64_t longest = 0;
    std::int64_t total = 0;
    unsigned long driven = 0;
    std::int64_t due = base::monotonicNs() + command.pulsePeriodNs;
    while (!command.count || driven < *command.count) {
        if (!sleepUntil(due - kWatchedNs)) break;  // a stop request comes between two pulses
        waitForEdge(due);
        if (const int status = written(file.write(pulsed)); status != 0) return status;
        const std::int64_t rose = base::monotonicNs();
        waitForEdge(rose + command.pulseWidthNs);
        if (const int status = written(file.write(resting)); status != 0) return status;
        const std::int64_t width = base::monotonicNs() - rose;
        shortest = std::min(shortest, width);
        longest = std::max(longest, width);
        total += width;
        ++driven;
        due += command.pulsePeriodNs;
        // After a stall (a suspended machine) the grid restarts from now, as the walk's does.
        if (const std::int64_t now = base::monotonicNs(); due < now) due = now;
    }
    if (driven == 0) {
        std::printf("drove no pulse\n");
    } else {
        std::printf("drove %s of pin 10: %.2f us shortest, %.2f us mean, %.2f us longest\n",
                    base::counted(driven, "pulse", "pulses").c_str(),
                    static_cast<double>(shortest) / 1e3,
                    static_cast<double>(total) / 1e3 / static_cast<double>(driven),
                    static_cast<double>(longest) / 1e3);
    }
    std::fflush(stdout);
    return 0;
}

// Reads of the port file, as inotify tells them: a program that samples the port reads it over
// and over, so its second read says that its sampling has begun (its first may be the check of
// its opening, and two reads close together may come as one event).
class PortReads {
  public:
    explicit PortReads(const std::string& path)
        : m_fd(::inotify_init1(IN_CLOEXEC)),
          m_watching(m_fd >= 0 && ::inotify_add_watch(m_fd, path.c_str(), IN_ACCESS) >= 0) {}
    ~PortReads() {
        if (m_fd >= 0) ::close(m_fd);
    }
    PortReads(const PortReads&) = delete;
    PortReads& operator=(const PortReads&) = delete;

    bool watching() const { return m_watching; }
    // Blocks until `count` reads more have come; false when a stop request came first.
    bool await(int count) {
        alignas(inotify_event) char events[4096];
        while (count > 0) {
            const ssize_t got = ::read(m_fd, events, sizeof events);
            if (got < 0) {
                if (errno == EINTR && !stopRequested()) continue;
                return false;
            }
            for (ssize_t at = 0; at < got; --count) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return !stopRequested();
    }

  private:
    int m_fd;
    bool m_watching;
};

// Each step at its time after the first, on the monotonic clock's absolute deadlines counted from
// when the first step is read. A busy machine can wake us late, and then the replay is
// not the record's timing: the closing line says how late the latest write came, so whoever
// watches it knows what to trust. Its deadlines cannot overflow: no step comes later than
// kLatestReplayNs after the first.
int runReplay(ReplaySource& record, SimPortFile& file, const Command& command) {
    std::optional<PortReads> reads;
    if (command.waitForReader) {
        reads.emplace(command.file);
        if (!reads->watching()) {
            return writeFailed("cannot watch " + command.file +
                               " for its reader: " + std::strerror(errno));
        }
    }
    std::optional<std::int64_t> startNs;
    std::int64_t latestNs = 0;
    std::size_t done = 0;
    std::string error;
    bool writeFailedMeanwhile = false;
    const ReplaySource::Read outcome = record.replay([&](const ReplayStep& step) {
        if (!startNs && reads) {
            // The first state is on the port before the reader's sampling begins, so its state at
            // start is the record's; the record's time starts from there.
            if (const base::Result<void> wrote = file.write(step.value); !wrote) {
                error = wrote.failure().words;
                writeFailedMeanwhile = true;
                return false;
            }
            std::printf("the record's first state is on the port; waiting for its reader\n");
            std::fflush(stdout);
            if (!reads->await(2)) return false;
            startNs = base::monotonicNs();
            ++done;
            return true;
        }
        if (!startNs) startNs = base::monotonicNs();
        const std::int64_t at = *startNs + step.atNs;
        if (!sleepUntil(at)) return false;
        if (const base::Result<void> wrote = file.write(step.value); !wrote) {
            error = wrote.failure().words;
            writeFailedMeanwhile = true;
            return false;
        }
        if (const std::int64_t late = base::monotonicNs() - at; late > latestNs) latestNs = late;
        ++done;
        return true;
    });
    if (writeFailedMeanwhile) return writeFailed(error);
    // Out of how many: a checked file knows; a pipe knows once it has been read to its end.
    if (const std::optional<std::size_t> all =
            outcome && *outcome == ReplaySource::Outcome::Done ? done : record.checkedSteps())
        std::printf("replayed %zu of %s", done, base::counted(*all, "step", "steps").c_str());
    else
        std::printf("replayed %s before the record's end",
                    base::counted(done, "step", "steps").c_str());
    std::printf("; the latest write came %.3f ms after its time\n",
                static_cast<double>(latestNs) / 1e6);
    std::fflush(stdout);
    if (outcome) return 0;
    std::fprintf(stderr, "quorin-simport: %s\n",
                 base::printableText(outcome.failure().words).c_str());
    return 2;
}

void showStatus(std::uint8_t status, const char* lineEnd) {
    std::printf("status %s ", base::hexByte(status).c_str());
    for (std::size_t i = 0; i < kPinTable.size(); ++i) {
        std::printf(" %zu:pin %d [%c]", i + 1, kPinTable[i].pin,
                    (status & kPinTable[i].mask) != 0 ? 'x' : ' ');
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
        if (const int failed = written(file.write(status)); failed != 0) return failed;
        showStatus(status, lineEnd);
    }
}

}  // namespace

int runCommand(const Command& command, SimPortFile& file, ReplaySource* record) {
    switch (command.mode) {
        case Mode::Set:
            return written(file.write(command.value));
        case Mode::Walk:
            return runTimed(command, file, walkValue, true);
        case Mode::Alternate:
            return runTimed(command, file, alternateValue, false);
        case Mode::Toggle:
            return runToggle(file);
        case Mode::Pulses:
            return runPulses(command, file);
        case Mode::Replay:
            return runReplay(*record, file, command);
    }
    return 1;
}

}  // namespace simport
