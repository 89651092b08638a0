// SPDX-License-Identifier: MIT
// Reads of the opened status register, their failures told through ReadFailureReport.
#include "port/reporting_reader.h"

#include "base/numbers.h"

namespace port {

ReportingReader::ReportingReader(std::unique_ptr<StatusRegister> reg, FailureSink sink,
                                 MonotonicClock clock, PortIdentity identity)
    : m_reg(std::move(reg)),
      m_identity(std::move(identity)),
      m_report("quorin", std::move(sink), std::move(clock)) {}

std::optional<std::uint8_t> ReportingReader::read(std::uint16_t portNumber) {
    if (portNumber != m_identity.statusPort) {
        m_report.readFailed("port " + base::hexNumber(portNumber) + " was asked for; only " +
                            base::hexNumber(m_identity.statusPort) + " is open");
        return std::nullopt;
    }
    const RegisterRead result = m_reg->read();
    if (!result) {
        m_report.readFailed(m_reg->describeFailure(result.failure()));
        return std::nullopt;
    }
    m_report.readWorked();
    return *result;
}

}  // namespace port
