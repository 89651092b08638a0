// SPDX-License-Identifier: MIT
// Opening the requested port, and the refusal when it cannot be read.
#include "port/open_port.h"

#include <cerrno>
#include <optional>
#include <vector>

#include "base/numbers.h"
#include "port/access_methods.h"
#include "port/credentials.h"
#include "port/dev_port_access.h"
#include "port/lockdown.h"
#include "port/node_check.h"
#include "port/port_reader_process.h"
#include "port/ppdev_access.h"
#include "port/privilege_drop.h"
#include "port/secure_environment.h"
#include "port/system_ports.h"
#include "port/tracer_lockout.h"
#if QUORIN_PORT_HAVE_IOPERM
#include "port/ioperm_access.h"
#endif

namespace port {
namespace {

PortRefusal refusal(int status, std::string message) { return {status, std::move(message)}; }

PortOpening openLpt1(const OpenRules& rules, Syscalls& calls, PrivilegeCalls& privileges,
                     const Credentials& held, bool privileged) {
    AccessSearch search = findStatusRegister(calls, held);
    if (!search.reg) {
        return refusal(1, accessRefusedMessage(search, calls.executablePath(), rules.program) +
                              rules.otherPortsAdvice);
    }
    std::unique_ptr<StatusRegister> reg = std::move(search.reg);
    if (privileged) {
        WayResult reader = startPortReader(std::move(reg), privileges);
        if (!reader) {
            return refusal(1, rules.program + ": cannot read the parallel port: " +
                                  reader.failure().words + "\n");
        }
        reg = std::move(reader).value();
    }
    return OpenedPort{std::move(reg), "LPT1", base::kLpt1Status};
}

// What can make a base readable, after its ways were refused: only what this kernel offers and
// the process lacks. `devPortError` and `iopermError` are the ways' errnos (ENOSYS: no ioperm).
std::string baseAdvice(const std::string& program, std::uint16_t baseAddress, Lockdown lockdown,
                       int devPortError, int iopermError, const Credentials& held) {
    const std::string ppdev = "A port the kernel lists (" + program +
                              " --list) can be read through ppdev instead, by a member of group "
                              "lp: " +
                              program + " --device /dev/parportN.\n";
    if (blocksRawPortAccess(lockdown)) {
        return "The kernel is locked down (" + lockdownName(lockdown) +
               "): it refuses /dev/port and ioperm even to root, so only ppdev can work. " + ppdev;
    }
    if (isMissingNode(devPortError) && iopermError == ENOSYS) {
        return "This kernel has neither /dev/port nor ioperm, so no base can be read here: only "
               "ppdev can work. " +
               ppdev;
    }
    if (held.has(kCapSysRawio)) {
        return program +
               " already holds CAP_SYS_RAWIO, which both ways need; the lines above say what else "
               "refused them. " +
               ppdev;
    }
    if (held.root) {
        return program +
               " runs as root but without the capability CAP_SYS_RAWIO, which both ways need (a "
               "container or a service's settings may withhold it). " +
               ppdev;
    }
    return "Both ways need the capability CAP_SYS_RAWIO: run " + program + " as root (sudo " +
           program + " --base " + base::hexNumber(baseAddress) + "). " + ppdev;
}

PortOpening openBase(const OpenRules& rules, std::uint16_t baseAddress, Syscalls& calls,
                     const Credentials& held) {
    const std::uint16_t statusPort = base::statusRegisterOf(baseAddress);
    const std::string name = "base " + base::hexNumber(baseAddress);
    const Lockdown lockdown = readLockdown(calls);
    std::vector<std::string> failures;
    WayResult devPort = openDevPortAt(calls, lockdown, statusPort, kDevPortPath, held);
    if (devPort) return OpenedPort{std::move(devPort).value(), name, statusPort};
    failures.push_back(devPort.failure().words);
    int iopermError = ENOSYS;
#if QUORIN_PORT_HAVE_IOPERM
    WayResult ioperm = openIopermAt(calls, lockdown, statusPort, held);
    if (ioperm) return OpenedPort{std::move(ioperm).value(), name, statusPort};
    failures.push_back(ioperm.failure().words);
    iopermError = ioperm.failure().code;
#endif
    const std::string& program = rules.program;
    return refusal(
        1,
        program + ": cannot read the status register at " + base::hexNumber(statusPort) +
            " (base " + base::hexNumber(baseAddress) + ").\n" + triedLines(failures) +
            baseAdvice(program, baseAddress, lockdown, devPort.failure().code, iopermError, held));
}

PortOpening openDevice(const OpenRules& rules, const std::string& device, Syscalls& calls,
                       const Credentials& held) {
    PpdevOpening ppdev = openPpdevNode(calls, device, held);
    const std::string& program = rules.program;
    if (ppdev.opening) {
        // The status register's number as the kernel lists the port; 0 when it does not.
        std::uint16_t statusPort = 0;
        if (ppdev.number) {
            const std::optional<SystemPort> listed = readSystemPort(calls, *ppdev.number);
            // A USB adapter has no status register in I/O port space: 0 too.
            if (const std::optional<std::uint16_t> base = listed ? listed->ioBase() : std::nullopt)
                statusPort = base::statusRegisterOf(*base);
        }
        return OpenedPort{std::move(ppdev.opening).value(), device, statusPort};
    }
    const base::Failure& refused = ppdev.opening.failure();
    if (refused.code == ENOTTY) return refusal(2, program + ": " + refused.words + "\n");
    std::string text = program + ": cannot read " + device + ": " + refused.words + "\n";
    if (ppdev.busy) {
        text += "Close the program that holds the port" +
                (ppdev.busy->holder.empty() ? std::string{}
                                            : " (" + describeHolder(ppdev.busy->holder) + ")") +
                ", then start " + program + " again.\n";
    }
    return refusal(1, text);
}

// The privilege may open LPT1's register only, never a port the user picks.
std::string elevatedRefusal(const OpenRules& rules, const PortRequest& request) {
    const std::string& program = rules.program;
    const char* option = request.kind == PortRequest::Kind::Base ? "--base" : "--device";
    return program + ": " + option +
           " not while running with elevated privilege (set-user-id, set-group-id or file "
           "capabilities): so started, " +
           program + " reads LPT1 (0x379) only. Run it as a user who may open that port.\n";
}

// The request's ways, while the process may still hold what they need.
PortOpening openRequested(const PortRequest& request, const OpenRules& rules, Syscalls& calls,
                          PrivilegeCalls& privileges, bool privileged) {
    if (privileged && (request.kind != PortRequest::Kind::Lpt1 || !rules.readerAllowed)) {
        return refusal(2, request.kind == PortRequest::Kind::Lpt1
                              ? rules.program +
                                    ": not while running with elevated privilege (set-user-id, "
                                    "set-group-id or file capabilities).\n"
                              : elevatedRefusal(rules, request));
    }
    // Read before the search, which advises only what the process does not hold already.
    const Credentials held = readCredentials(privileges);
    switch (request.kind) {
        case PortRequest::Kind::Base:
            return openBase(rules, request.base, calls, held);
        case PortRequest::Kind::Device:
            return openDevice(rules, request.device, calls, held);
        case PortRequest::Kind::Lpt1:
            break;
    }
    return openLpt1(rules, calls, privileges, held, privileged);
}

}  // namespace

PortOpening openPort(const PortRequest& request, const OpenRules& rules, Syscalls& calls,
                     PrivilegeCalls& privileges) {
    // Started with more privilege than its user: nothing the user chose may steer the toolkit,
    // and the port stays in a process of its own.
    const bool privileged = privileges.secureExecution();
    // main() has done this already; again here, so that no caller opens the port of a
    // privileged start while the process can be traced.
    if (const base::Result<void> locked = lockOutTracers(privileges, rules.program); !locked) {
        const DropResult drop = dropPrivileges(privileges);
        return refusal(1, locked.failure().words +
                              (drop ? std::string{}
                                    : dropFailureMessage(drop.failure(), rules.program) + "\n"));
    }
    if (privileged) cleanEnvironmentForToolkit();

    PortOpening opened = openRequested(request, rules, calls, privileges, privileged);
    const DropResult drop = dropPrivileges(privileges);
    if (drop) return opened;
    // Never go on with a privilege left, even with the port open: the register is let go here.
    const std::string before = opened ? std::string{} : opened.failure().message;
    const int status = opened ? 1 : opened.failure().status;
    return refusal(status, before + dropFailureMessage(drop.failure(), rules.program) + "\n");
}

}  // namespace port
