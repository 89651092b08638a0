// SPDX-License-Identifier: MIT
// quorin's start-up of the port: the opening, installed for _inp.
#include "port/status_port.h"

#include "port/inp.h"
#include "port/reporting_reader.h"

namespace port {

StatusPortAccess openStatusPort(const PortRequest& request, const PortCalls& calls,
                                FailureSink readFailures) {
    PortOpening opened = openPort(request, OpenRules{"quorin", false, {}}, calls);
    if (!opened) return {nullptr, opened.failure().message, opened.failure().status};
    PortIdentity identity{opened->labelName, opened->statusPort};
    auto reader = std::make_unique<ReportingReader>(std::move(opened->reg), std::move(readFailures),
                                                    steadyClock(), identity);
    installReader(reader.get(), std::move(identity));
    return {std::move(reader), {}};
}

}  // namespace port
