// SPDX-License-Identifier: MIT
// Start-up: access to the status register, then the privilege drop.
#include "port/status_port.h"

#include "port/open_port.h"

namespace port {

StatusPortAccess openStatusPort() { return openStatusPort(linuxSyscalls(), linuxPrivilegeCalls()); }

StatusPortAccess openStatusPort(Syscalls& calls, PrivilegeCalls& privileges,
                                FailureSink readFailures) {
    PortOpening opened = openPort({}, {"quorin", true, {}}, calls, privileges);
    if (!opened) return {nullptr, opened.failure().message};
    auto reader =
        std::make_unique<ReportingReader>(std::move(opened->reg), std::move(readFailures));
    installReader(reader.get());
    return {std::move(reader), {}};
}

}  // namespace port
