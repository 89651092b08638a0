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
    const ReplaySource::Read outcome = record.replay([&](const ReplayStep& step) {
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
        std::printf("replayed %zu of %zu steps", done, *all);
    else
        std::printf("replayed %zu steps before the record's end", done);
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
        case Mode::Replay:
            return runReplay(*record, file);
    }
    return 1;
}

}  // namespace simport
