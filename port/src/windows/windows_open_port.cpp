// SPDX-License-Identifier: MIT
// Opening the requested port on Windows, and the refusal when it cannot be read.
#include "base/numbers.h"
#include "port/open_port.h"
#include "port/refusal_writer.h"

namespace port {

PortOpening openPort(const PortRequest& request, const OpenRules& rules, const PortCalls& calls) {
    if (request.kind == PortRequest::Kind::Device)
        return PortRefusal{2, deviceOnWindowsRefusal(rules.program)};
    const ListedLpts listed = readListedLpts(calls.system);
    const std::optional<PortTarget> target = choosePortTarget(request, listed);
    if (!target) return PortRefusal{1, noLpt1Refusal(listed, rules.program)};
    const std::uint16_t statusPort = base::statusRegisterOf(target->base);
    WindowsRegisterSearch search = findWindowsStatusRegister(calls.port, statusPort);
    if (search)
        return OpenedPort{std::move(search).value(), target->name, statusPort, target->label};
    // Read only when they can be the cause: a driver that does not run.
    const DriverBlockers blockers = search.failure().inpOut == InpOutRefusal::DriverClosed
                                        ? readDriverBlockers(calls.system)
                                        : DriverBlockers{};
    return PortRefusal{1,
                       windowsRefusal(search.failure(), *target, listed, blockers, rules.program)};
}

PortCalls systemPortCalls() { return {windowsPortCalls(), windowsSystemCalls()}; }

}  // namespace port
