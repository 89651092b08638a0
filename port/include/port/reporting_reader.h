// SPDX-License-Identifier: MIT
// The PortReader the program runs with: an opened status register whose read failures are told
// once per run, and at most once a second when the port keeps failing and recovering.
#pragma once

#include <memory>
#include <string>

#include "port/inp.h"
#include "port/read_failure_report.h"
#include "port/status_register.h"

namespace port {

// A failed read gives nothing (never a made-up byte); failures are told as ReadFailureReport
// tells them, each line beginning "quorin: ". Only the opened port's status register is open: a
// read of any other port fails the same way.
class ReportingReader final : public PortReader {
  public:
    explicit ReportingReader(std::unique_ptr<StatusRegister> reg, FailureSink sink = stderrSink(),
                             MonotonicClock clock = steadyClock(), PortIdentity identity = {});

    std::optional<std::uint8_t> read(std::uint16_t portNumber) override;
    std::string path() const { return m_reg->path(); }
    const PortIdentity& identity() const { return m_identity; }

  private:
    std::unique_ptr<StatusRegister> m_reg;
    PortIdentity m_identity;
    ReadFailureReport m_report;
};

}  // namespace port
