// SPDX-License-Identifier: MIT
// quorin-watch's sampling loop: one read a period on the monotonic clock's absolute grid, each
// sample handed to the recorder, its lines written at once.
#pragma once

#include <csignal>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "port/status_register.h"
#include "watch/record.h"

namespace watch {

// Lines written whole to a descriptor, each at once (so `| tee` and `| grep --line-buffered` see
// every change as it happens).
class LineOutput {
  public:
    explicit LineOutput(int fd) : m_fd(fd) {}
    // False when the line could not be written; closed() tells whether the reader went away.
    bool write(const std::string& text);
    // True when the descriptor is a pipe or socket whose reading end has gone, seen without
    // writing (poll's POLLERR / POLLHUP); a pipe nobody reads ends the watch although nothing
    // changes.
    bool readerGone();
    bool closed() const { return m_closed; }
    int error() const { return m_error; }

  private:
    int m_fd;
    bool m_closed = false;  // EPIPE, or the reader seen gone
    int m_error = 0;        // another errno that stopped a write
};

struct LoopSettings {
    unsigned periodMs = 2;
    std::optional<unsigned long> count;      // stop after this many changes
    std::optional<std::int64_t> durationNs;  // stop once this long has passed
};

enum class Ending {
    Limit,         // --count or --duration was reached
    Stopped,       // a stop signal came
    OutputClosed,  // the output's reader went away
    OutputFailed,  // writing failed otherwise
};

struct LoopResult {
    RunFigures figures;
    Ending ending = Ending::Stopped;
};

std::int64_t monotonicNs();
std::int64_t realtimeNs();

// Runs until a limit, `stop` becoming nonzero (a signal handler sets it; the sleep is not
// restarted), or the output closing. A failed read is not recorded; the first of each run of
// failures and the recovery are told once on `failures`. `startNs` is the monotonic time the
// recorder's times count from.
LoopResult runSampling(port::StatusRegister& reg, Recorder& recorder, const LoopSettings& settings,
                       LineOutput& out, const std::function<void(const std::string&)>& failures,
                       const volatile std::sig_atomic_t& stop, std::int64_t startNs);

}  // namespace watch
