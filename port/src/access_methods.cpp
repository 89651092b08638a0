// SPDX-License-Identifier: MIT
// Trying the ways to a status register in order, keeping what each refusal found.
#include "port/access_methods.h"

#include <cerrno>

#include "base/parallel_port.h"
#include "port/dev_port_access.h"
#include "port/node_check.h"
#include "port/ppdev_access.h"
#if QUORIN_PORT_HAVE_IOPERM
#include "port/ioperm_access.h"
#endif

namespace port {
namespace {

// /dev/port, then ioperm, at `statusPort`: the register, or each refusal added to `found`.
std::unique_ptr<StatusRegister> tryPassiveWays(Syscalls& calls, std::uint16_t statusPort,
                                               WaysRefused& found) {
    WayResult devPort = openDevPortAt(calls, found.lockdown, statusPort, kDevPortPath, found.held);
    if (devPort) return std::move(devPort).value();
    found.devPortMissing = isMissingNode(devPort.failure().code.errnoValue());
    found.tried.push_back(std::move(devPort).failure());
#if QUORIN_PORT_HAVE_IOPERM
    WayResult ioperm = openIopermAt(calls, found.lockdown, statusPort, found.held);
    if (ioperm) return std::move(ioperm).value();
    found.iopermMissing = ioperm.failure().code == errnoCode(ENOSYS);
    found.tried.push_back(std::move(ioperm).failure());
#else
    found.iopermMissing = true;
#endif
    return nullptr;
}

WaysRefused searchStart(Syscalls& calls, const Credentials& who) {
    WaysRefused found;
    found.lockdown = readLockdown(calls);
    found.held = who;
    return found;
}

}  // namespace

RegisterSearch findStatusRegister(Syscalls& calls, const Credentials& who) {
    WaysRefused found = searchStart(calls, who);
    if (std::unique_ptr<StatusRegister> reg = tryPassiveWays(calls, base::kLpt1Status, found))
        return reg;
    PpdevOpening ppdev = openPpdev(calls, who);
    if (ppdev.opening) return std::move(ppdev.opening).value();
    found.tried.push_back(std::move(ppdev.opening).failure());
    found.ports = std::move(ppdev.ports);
    found.busy = std::move(ppdev.busy);
    return found;
}

RegisterSearch findStatusRegisterAt(Syscalls& calls, std::uint16_t statusPort,
                                    const Credentials& who) {
    WaysRefused found = searchStart(calls, who);
    if (std::unique_ptr<StatusRegister> reg = tryPassiveWays(calls, statusPort, found)) return reg;
    return found;
}

}  // namespace port
