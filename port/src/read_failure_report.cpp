// SPDX-License-Identifier: MIT
// Each run of failed reads reported once, a flapping port at most once a second.
#include "port/read_failure_report.h"

#include <cstdio>

namespace port {
namespace {

std::string seconds(std::chrono::steady_clock::duration elapsed) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", std::chrono::duration<double>(elapsed).count());
    return text;
}

}  // namespace

FailureSink stderrSink() {
    return [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
}

MonotonicClock steadyClock() {
    return [] { return std::chrono::steady_clock::now(); };
}

ReadFailureReport::ReadFailureReport(std::string program, FailureSink sink, MonotonicClock clock,
                                     Recovery recovery)
    : m_program(std::move(program)),
      m_sink(std::move(sink)),
      m_clock(std::move(clock)),
      m_tellRecovery(recovery == Recovery::Told) {}

void ReadFailureReport::readFailed(const std::string& why) {
    if (!m_failing) {
        m_failing = true;
        m_recoveryWaiting = false;  // the next line says it failed again, which tells as much
        ++m_runsWaiting;
    } else if (m_runsWaiting == 0) {
        return;  // this run has been told
    }
    m_lastWaitingReason = why;
    // A run that begins within a second of the last line waits for that second to be up.
    const TimePoint now = m_clock();
    if (m_reportedBefore && now - m_lastReport < kReportInterval) return;
    std::string line = m_program + ": cannot read the parallel port status: " + why;
    if (m_runsWaiting > 1) {
        line += " (failed " + std::to_string(m_runsWaiting) + " times since the last report " +
                seconds(now - m_lastReport) +
                " ago, working again in between; such failures are told at most once a second)";
    }
    m_sink(line);
    m_reportedBefore = true;
    m_lastReport = now;
    m_runsWaiting = 0;
}

void ReadFailureReport::readWorked() {
    if (m_failing) {
        m_failing = false;
        if (m_runsWaiting > 0 || m_tellRecovery) m_workingSince = m_clock();
        m_recoveryWaiting = m_tellRecovery && m_runsWaiting == 0;
        return;
    }
    if (m_runsWaiting == 0 && !m_recoveryWaiting) return;
    // The line that told a run came before its end, so a second of working is a second since it.
    const TimePoint now = m_clock();
    if (now - m_workingSince < kReportInterval) return;
    std::string line = m_program + ": reading the parallel port status works again";
    if (m_runsWaiting > 0) {
        line += "; it failed " + std::to_string(m_runsWaiting) +
                (m_runsWaiting == 1 ? " time" : " times") +
                " more after the last report (the last time: " + m_lastWaitingReason + ")";
    }
    m_sink(line);
    m_lastReport = now;
    m_runsWaiting = 0;
    m_recoveryWaiting = false;
}

}  // namespace port
