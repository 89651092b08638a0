// SPDX-License-Identifier: MIT
// Reads of the opened status register, with each run of failures reported once and a flapping
// port reported at most once a second.
#include "port/reporting_reader.h"

#include <cstdio>

namespace port {
namespace {

constexpr const char* kFailureLine = "quorin: cannot read the parallel port status: ";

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

ReportingReader::ReportingReader(std::unique_ptr<StatusRegister> reg, FailureSink sink,
                                 MonotonicClock clock)
    : m_reg(std::move(reg)), m_sink(std::move(sink)), m_clock(std::move(clock)) {}

std::optional<std::uint8_t> ReportingReader::read(std::uint16_t portNumber) {
    if (portNumber != kStatusPort) {
        char text[96];
        std::snprintf(text, sizeof text, "port 0x%x was asked for; only 0x379 is open",
                      unsigned{portNumber});
        return fail(text);
    }
    const RegisterRead result = m_reg->read();
    if (!result.value) return fail(m_reg->describeFailure(result.error));
    worked();
    return result.value;
}

std::optional<std::uint8_t> ReportingReader::fail(const std::string& why) {
    if (!m_failing) {
        m_failing = true;
        ++m_untold;
    } else if (m_untold == 0) {
        return std::nullopt;  // this run has been told
    }
    m_lastUntold = why;
    // A run that begins within a second of the last line waits for that second to be up.
    const TimePoint now = m_clock();
    if (m_reportedBefore && now - m_lastReport < kReportInterval) return std::nullopt;
    std::string line = kFailureLine + why;
    if (m_untold > 1) {
        line += " (failed " + std::to_string(m_untold) + " times since the last report " +
                seconds(now - m_lastReport) +
                " ago, working again in between; such failures are told at most once a second)";
    }
    m_sink(line);
    m_reportedBefore = true;
    m_lastReport = now;
    m_untold = 0;
    return std::nullopt;
}

void ReportingReader::worked() {
    if (m_failing) {
        m_failing = false;
        if (m_untold > 0) m_workingSince = m_clock();
        return;
    }
    if (m_untold == 0 || m_clock() - m_workingSince < kReportInterval) return;
    m_sink("quorin: reading the parallel port status works again; it failed " +
           std::to_string(m_untold) + (m_untold == 1 ? " time" : " times") +
           " more after the last report (the last time: " + m_lastUntold + ")");
    m_lastReport = m_clock();
    m_untold = 0;
}

}  // namespace port
