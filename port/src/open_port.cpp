// SPDX-License-Identifier: MIT
// Opening the requested port on Linux, and the refusal when it cannot be read.
#include "port/open_port.h"

#include <optional>

#include "base/numbers.h"
#include "port/access_methods.h"
#include "port/credentials.h"
#include "port/port_reader_process.h"
#include "port/ppdev_access.h"
#include "port/privilege_drop.h"
#include "port/refusal_writer.h"
#include "port/secure_environment.h"
#include "port/system_ports.h"
#include "port/tracer_lockout.h"

namespace port {
namespace {

PortRefusal refusal(int status, std::string message) { return {status, std::move(message)}; }

PortOpening openLpt1(const OpenRules& rules, const PortCalls& calls, const Credentials& held,
                     bool privileged) {
    RegisterSearch search = findStatusRegister(calls.system, held);
    if (!search) {
        return refusal(1, lpt1Refusal(search.failure(), calls.system.executablePath(),
                                      rules.hasPortList, rules.program));
    }
    std::unique_ptr<StatusRegister> reg = std::move(search).value();
    if (privileged) {
        WayResult reader = startPortReader(std::move(reg), calls.privileges, rules.readerWork);
        if (!reader) return refusal(1, readerRefusal(reader.failure(), rules.program));
        reg = std::move(reader).value();
    }
    return OpenedPort{std::move(reg), "LPT1", base::kLpt1Status, "LPT1"};
}

PortOpening openBase(const OpenRules& rules, std::uint16_t baseAddress, const PortCalls& calls,
                     const Credentials& held) {
    const std::uint16_t statusPort = base::statusRegisterOf(baseAddress);
    RegisterSearch search = findStatusRegisterAt(calls.system, statusPort, held);
    if (!search) return refusal(1, baseRefusal(search.failure(), baseAddress, rules.program));
    // The label names a port the kernel lists as the kernel does, any other by its base.
    std::string label = base::hexUpper(baseAddress);
    if (const base::SystemResult<std::vector<SystemPort>> listed = readSystemPorts(calls.system)) {
        for (const SystemPort& port : *listed) {
            if (port.base && *port.base == baseAddress) label = port.name();
        }
    }
    return OpenedPort{std::move(search).value(), "base " + base::hexNumber(baseAddress), statusPort,
                      std::move(label)};
}

PortOpening openDevice(const OpenRules& rules, const std::string& device, const PortCalls& calls,
                       const Credentials& held) {
    PpdevOpening ppdev = openPpdevNode(calls.system, device, held);
    if (!ppdev.opening) {
        if (ppdev.notAPortDevice)
            return refusal(2, notAPortDevice(ppdev.opening.failure(), rules.program));
        return refusal(1,
                       deviceRefusal(device, ppdev.opening.failure(), ppdev.busy, rules.program));
    }
    // The status register's number as the kernel lists the port; 0 when it does not, or lists a
    // USB adapter, which has no status register in I/O port space.
    const unsigned number = *ppdev.number;
    std::uint16_t statusPort = 0;
    if (const std::optional<SystemPort> listed = readSystemPort(calls.system, number)) {
        if (const std::optional<std::uint16_t> base = listed->ioBase())
            statusPort = base::statusRegisterOf(*base);
    }
    return OpenedPort{std::move(ppdev.opening).value(), device, statusPort,
                      "parport" + std::to_string(number)};
}

// The request's ways, while the process may still hold what they need.
PortOpening openRequested(const PortRequest& request, const OpenRules& rules,
                          const PortCalls& calls, bool privileged) {
    if (privileged) {
        // The privilege may open LPT1's register only, never a port the user picks.
        if (request.kind != PortRequest::Kind::Lpt1) {
            const char* option = request.kind == PortRequest::Kind::Base ? "--base" : "--device";
            return refusal(2, privilegedRefusal(option, rules.program));
        }
        if (!rules.refusedWhenPrivileged.empty())
            return refusal(2, privilegedRefusal(rules.refusedWhenPrivileged, rules.program));
    }
    // Read before the search, which advises only what the process does not hold already.
    const Credentials held = readCredentials(calls.privileges);
    switch (request.kind) {
        case PortRequest::Kind::Base:
            return openBase(rules, request.base, calls, held);
        case PortRequest::Kind::Device:
            return openDevice(rules, request.device, calls, held);
        case PortRequest::Kind::Lpt1:
            break;
    }
    return openLpt1(rules, calls, held, privileged);
}

}  // namespace

PortOpening openPort(const PortRequest& request, const OpenRules& rules, const PortCalls& calls) {
    // Started with more privilege than its user: nothing the user chose may steer the toolkit,
    // and the port stays in a process of its own.
    const bool privileged = calls.privileges.secureExecution();
    // main() has done this already; again here, so that no caller opens the port of a
    // privileged start while the process can be traced.
    if (const base::Result<void> locked = lockOutTracers(calls.privileges, rules.program);
        !locked) {
        const DropResult drop = dropPrivileges(calls.privileges);
        return refusal(1, locked.failure().words +
                              (drop ? std::string{} : dropRefusal(drop.failure(), rules.program)));
    }
    if (privileged) cleanEnvironmentForToolkit();

    PortOpening opened = openRequested(request, rules, calls, privileged);
    const DropResult drop = dropPrivileges(calls.privileges);
    if (drop) return opened;
    // Never go on with a privilege left, even with the port open: the register is let go here.
    const std::string before = opened ? std::string{} : opened.failure().message;
    const int status = opened ? 1 : opened.failure().status;
    return refusal(status, before + dropRefusal(drop.failure(), rules.program));
}

PortCalls systemPortCalls() { return {linuxSyscalls(), linuxPrivilegeCalls()}; }

}  // namespace port
