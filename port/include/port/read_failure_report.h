// SPDX-License-Identifier: MIT
// What a program says about failing reads of the status register: each run of failures once, and
// a port that keeps failing and recovering at most once a second, every failure counted.
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace port {

// Takes one line of text, without its newline.
using FailureSink = std::function<void(const std::string& line)>;
// Writes each line to stderr.
FailureSink stderrSink();

// The time the report goes by; tests give it a clock of their own.
using MonotonicClock = std::function<std::chrono::steady_clock::time_point()>;
MonotonicClock steadyClock();

// Told to it after every read, failed or not. What it tells, one line each, on the sink:
// - a run of failed reads once, at its first read, so a broken port does not flood stderr 500
//   times a second;
// - a port that fails and recovers again and again at most once a second: a run that begins
//   within a second of the last line is counted and waits; the first read failing after that
//   second tells it, naming how many runs there were since the last line;
// - runs counted but not told yet, once reads have worked for a second after the last of them;
// - with Recovery::Told, also the end of a run that was told, once reads have worked for a second
//   (a log needs to say when recording resumed; a window shows it by itself).
class ReadFailureReport {
  public:
    static constexpr std::chrono::milliseconds kReportInterval{1000};
    enum class Recovery { Untold, Told };

    // `program` begins every line: "quorin", "quorin-watch".
    ReadFailureReport(std::string program, FailureSink sink, MonotonicClock clock,
                      Recovery recovery = Recovery::Untold);

    // A read failed, for this reason (one line naming the path, the call and the error).
    void readFailed(const std::string& why);
    // A read worked. Reads the clock only while something waits to be told.
    void readWorked();

  private:
    using TimePoint = std::chrono::steady_clock::time_point;

    std::string m_program;
    FailureSink m_sink;
    MonotonicClock m_clock;
    bool m_tellRecovery;
    bool m_failing = false;
    bool m_reportedBefore = false;
    TimePoint m_lastReport{};
    // Runs of failures since the last line that no line has told yet (while failing, more than 0
    // only when the current run is one of them), the last reason, and when reads worked again.
    unsigned long m_runsWaiting = 0;
    std::string m_lastWaitingReason;
    TimePoint m_workingSince{};
    // A told run has ended and its end is not told yet (Recovery::Told only).
    bool m_recoveryWaiting = false;
};

}  // namespace port
