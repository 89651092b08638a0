// SPDX-License-Identifier: MIT
// The outcome of the port's start-up, which uninstalls its reader when it ends.
#include "port/status_port_access.h"

#include "port/inp.h"

namespace port {

StatusPortAccess::StatusPortAccess(std::unique_ptr<ReportingReader> reader, std::string message,
                                   int exitStatus)
    : m_reader(std::move(reader)), m_message(std::move(message)), m_exitStatus(exitStatus) {}

StatusPortAccess::~StatusPortAccess() { uninstall(); }

StatusPortAccess::StatusPortAccess(StatusPortAccess&&) noexcept = default;

StatusPortAccess& StatusPortAccess::operator=(StatusPortAccess&& other) noexcept {
    if (this != &other) {
        uninstall();
        m_reader = std::move(other.m_reader);
        m_message = std::move(other.m_message);
        m_exitStatus = other.m_exitStatus;
    }
    return *this;
}

std::string StatusPortAccess::method() const { return m_reader ? m_reader->path() : std::string{}; }

void StatusPortAccess::uninstall() {
    if (m_reader && installedReader() == m_reader.get()) installReader(nullptr);
    m_reader.reset();
}

}  // namespace port
