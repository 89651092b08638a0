// Reads of the opened status register, with each run of failures reported once.
#include "port/reporting_reader.h"

#include <cstdio>

namespace port {

FailureSink stderrSink() {
    return [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
}

ReportingReader::ReportingReader(std::unique_ptr<StatusRegister> reg, FailureSink sink)
    : m_reg(std::move(reg)), m_sink(std::move(sink)) {}

std::optional<std::uint8_t> ReportingReader::read(std::uint16_t portNumber) {
    if (portNumber != kStatusPort) {
        char text[96];
        std::snprintf(text, sizeof text, "port 0x%x was asked for; only 0x379 is open",
                      unsigned{portNumber});
        return fail(text);
    }
    const RegisterRead result = m_reg->read();
    if (!result.value) return fail(m_reg->describeFailure(result.error));
    m_failing = false;
    return result.value;
}

std::optional<std::uint8_t> ReportingReader::fail(const std::string& why) {
    if (!m_failing) m_sink("quorin: cannot read the parallel port status: " + why);
    m_failing = true;
    return std::nullopt;
}

}  // namespace port
