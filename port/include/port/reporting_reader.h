// The PortReader the program runs with: an opened status register whose read failures are told
// once.
#pragma once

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

// A failed read gives nothing (never a made-up byte) and reports one line; further failures stay
// quiet until a read succeeds again, so a broken port does not flood stderr 500 times a second.
// Only the status port is open: a read of any other port fails the same way.
class ReportingReader final : public PortReader {
  public:
    explicit ReportingReader(std::unique_ptr<StatusRegister> reg, FailureSink sink = stderrSink());

    std::optional<std::uint8_t> read(std::uint16_t portNumber) override;
    std::string path() const { return m_reg->path(); }

  private:
    std::optional<std::uint8_t> fail(const std::string& why);

    std::unique_ptr<StatusRegister> m_reg;
    FailureSink m_sink;
    bool m_failing = false;
};

}  // namespace port
