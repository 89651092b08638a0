// SPDX-License-Identifier: MIT
// Start-up: access to the status register, then the privilege drop.
#include "port/status_port.h"

#include "base/numbers.h"
#include "port/open_port.h"
#include "port/system_ports.h"

namespace port {
StatusPortAccess openStatusPort(const PortRequest& request) {
    return openStatusPort(linuxSyscalls(), linuxPrivilegeCalls(), stderrSink(), request);
}

StatusPortAccess openStatusPort(Syscalls& calls, PrivilegeCalls& privileges,
                                FailureSink readFailures, const PortRequest& request) {
    const OpenRules rules{"quorin", true, {}};
    PortOpening opened = openPort(request, rules, calls, privileges);
    if (!opened) return {nullptr, opened.failure().message, opened.failure().status};
    PortIdentity identity = identityOf(*opened, request, calls);
    auto reader = std::make_unique<ReportingReader>(std::move(opened->reg), std::move(readFailures),
                                                    steadyClock(), identity);
    installReader(reader.get(), std::move(identity));
    return {std::move(reader), {}};
}

PortIdentity identityOf(const OpenedPort& opened, const PortRequest& request, Syscalls& calls) {
    switch (request.kind) {
        case PortRequest::Kind::Lpt1:
            break;
        case PortRequest::Kind::Device:
            if (const std::optional<unsigned> number = parportNumber(request.device)) {
                return {"parport" + std::to_string(*number), opened.statusPort};
            }
            return {request.device, opened.statusPort};
        case PortRequest::Kind::Base:
            for (const SystemPort& listed : readSystemPorts(calls).ports) {
                if (listed.base == request.base) return {listed.name(), opened.statusPort};
            }
            return {base::hexUpper(request.base), opened.statusPort};
    }
    return {opened.name, opened.statusPort};
}

}  // namespace port
