// SPDX-License-Identifier: MIT
// The PortReader the program runs with: an opened status register whose read failures are told
// once per run, and at most once a second when the port keeps failing and recovering.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "port/inp.h"
#include "port/status_register.h"

namespace port {

// Takes one line of text, without its newline.
using FailureSink = std::function<void(const std::string& line)>;
// Writes each line to stderr.
FailureSink stderrSink();

// The time the reader goes by; tests give it a clock of their own.
using MonotonicClock = std::function<std::chrono::steady_clock::time_point()>;
MonotonicClock steadyClock();

// A failed read gives nothing (never a made-up byte). What is told, one line each, on the sink:
// - a run of failed reads once, at its first read, so a broken port does not flood stderr 500
//   times a second;
// - a port that fails and recovers again and again at most once a second: a run that begins
//   within a second of the last line is counted and waits; the first read failing after that
//   second tells it, naming how many runs there were since the last line;
// - runs counted but not told yet, once reads have worked for a second after the last of them.
// Only the status port is open: a read of any other port fails the same way.
class ReportingReader final : public PortReader {
  public:
    static constexpr std::chrono::milliseconds kReportInterval{1000};

    explicit ReportingReader(std::unique_ptr<StatusRegister> reg, FailureSink sink = stderrSink(),
                             MonotonicClock clock = steadyClock());

    std::optional<std::uint8_t> read(std::uint16_t portNumber) override;
    std::string path() const { return m_reg->path(); }

  private:
    using TimePoint = std::chrono::steady_clock::time_point;

    std::optional<std::uint8_t> fail(const std::string& why);
    void worked();

    std::unique_ptr<StatusRegister> m_reg;
    FailureSink m_sink;
    MonotonicClock m_clock;
    bool m_failing = false;
    bool m_reportedBefore = false;
    TimePoint m_lastReport{};
    // Runs of failures since the last line that no line has told yet (while failing, more than 0
    // only when the current run is one of them), the last reason, and when reads worked again.
    unsigned long m_untold = 0;
    std::string m_lastUntold;
    TimePoint m_workingSince{};
};

}  // namespace port
