// SPDX-License-Identifier: MIT
// Trying the access methods in order, and the message for when all of them are refused.
#include "port/access_methods.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <vector>

#include "base/numbers.h"
#include "port/dev_port_access.h"
#include "port/node_check.h"
#if QUORIN_PORT_HAVE_IOPERM
#include "port/ioperm_access.h"
#endif

namespace port {
namespace {

// LPT1 held by another program: who holds it and how to get it back come first.
std::string busyMessage(const AccessSearch& search, const std::string& program) {
    const BusyPort& busy = *search.busy;
    std::string text = program + ": the parallel port LPT1 (" + busy.node +
                       ", base 0x378) is in use by another program";
    text += busy.holder.empty() ? " (the kernel does not say which)"
                                : ": the kernel names its holder " + describeHolder(busy.holder);
    text += ".\n";
    if (busy.waited.count() > 0) {
        const auto seconds = std::chrono::duration<double>(busy.waited).count();
        char waited[64];
        std::snprintf(waited, sizeof waited, " waited %g s for it, then gave up.\n", seconds);
        text += program + waited;
    }
    text += "To let " + program +
            " read it, close the program that holds the port, or stop the print service if a "
            "print job holds it (sudo systemctl stop cups), then start " +
            program + " again.\n";
    return text + triedLines(search.failures);
}

bool hasNoLpt1(const AccessSearch& search) {
    if (search.ports.empty()) return false;
    for (const SystemPort& port : search.ports) {
        if (port.isLpt1()) return false;
    }
    return true;
}

// The ports the system has instead, when none is at 0x378: no access makes one appear there.
std::string otherPorts(const AccessSearch& search, const std::string& program) {
    std::string text = "This system has no parallel port at base 0x378, where " + program +
                       " looks for LPT1. The parallel ports it has:\n";
    for (const SystemPort& port : search.ports) {
        text += "  " + port.name() + " (" + port.node() + ") " + port.placeText() +
                ": read it with " + program + " --device " + port.node();
        if (const std::optional<std::uint16_t> base = port.ioBase())
            text += " or " + program + " --base " + base::hexNumber(*base);
        text += "\n";
    }
    text +=
        "Granting access does not help while no port is at 0x378. An on-board port can often be "
        "set to 0x378 in the firmware set-up.\n";
    return text;
}

// How to grant access, one item for each way that would help and that the process lacks.
std::string grantAdvice(const AccessSearch& search, const std::string& executable,
                        const std::string& program) {
    const Credentials& who = search.held;
    const bool iopermThere = search.iopermError != ENOSYS;
    const bool devPortThere = !isMissingNode(search.devPortError);
    const bool locked = blocksRawPortAccess(search.lockdown);
    // A capability or root's user id can open the passive ways only where one exists, unlocked.
    const bool rawPossible = !locked && (iopermThere || devPortThere);
    const std::string binary = executable.empty() ? "/path/to/" + program : executable;

    std::vector<std::string> items;
    if (!who.passesGroupLp()) {
        items.push_back(
            "join group lp, which may use the port through ppdev (modules parport_pc, ppdev):\n"
            "      sudo adduser \"$USER\" lp   then log out and in again\n"
            "    ppdev's claim makes the kernel set the port's control lines (Strobe, AutoFd, "
            "nInit, SelectIn at 0x37A) to their idle state, once at start-up; the /dev/port and "
            "ioperm ways only read.\n");
    }
    if (rawPossible && iopermThere && !who.has(kCapSysRawio)) {
        // ioperm needs nothing but the capability; /dev/port also needs read permission on its
        // node.
        items.push_back("give " + program +
                        " the capability CAP_SYS_RAWIO, which is all ioperm needs:\n"
                        "      sudo setcap cap_sys_rawio+ep " +
                        binary + "\n");
    } else if (rawPossible && !iopermThere && !(who.has(kCapSysRawio) && who.readsDevPortNode())) {
        // Without ioperm only /dev/port is left, and its node (root:kmem 0640) refuses other
        // users.
        items.push_back("give " + program +
                        " CAP_SYS_RAWIO for /dev/port, and read access to the node:\n"
                        "      sudo setcap cap_sys_rawio,cap_dac_read_search+ep " +
                        binary + "\n");
    }
    // Root opens the passive ways where they can open, and the ppdev node whatever its group.
    if (!who.root && (rawPossible || !who.passesGroupLp()))
        items.push_back("run " + program + " as root.\n");

    std::string text;
    if (items.empty()) {
        text = program +
               " already holds what each way needs here; the lines above say what else refused "
               "it.\n";
    } else {
        text = "To allow it, do one of these:\n";
        for (const std::string& item : items) text += "  - " + item;
    }
    if (locked) {
        text += "The kernel is locked down (" + lockdownName(search.lockdown) +
                "): lockdown refuses /dev/port and ioperm even to root, so only ppdev can work.\n";
    } else if (!rawPossible) {
        text += "This kernel has neither /dev/port nor ioperm, so only ppdev can work.\n";
    } else if (search.lockdown == Lockdown::None) {
        // Said outright: the general note would read as if lockdown were what refused them.
        text += "Kernel lockdown is off (" + std::string{kLockdownPath} +
                " says none), so it is not what refused the ways above.\n";
    } else {
        // Unknown (the file cannot be read, or names no mode we know): it may be on.
        text +=
            "Kernel lockdown (integrity or confidentiality, in /sys/kernel/security/lockdown) "
            "refuses /dev/port and ioperm even to root; ppdev still works under it.\n";
    }
    return text;
}

}  // namespace

std::string triedLines(const std::vector<std::string>& failures) {
    std::string text = "Tried, in this order:\n";
    for (const std::string& failure : failures) text += "  " + failure + "\n";
    return text;
}

AccessSearch findStatusRegister(Syscalls& calls, const Credentials& who) {
    AccessSearch search;
    search.lockdown = readLockdown(calls);
    search.held = who;
    const auto attempt = [&search](WayResult opened) {
        if (opened) {
            search.reg = std::move(opened).value();
            return true;
        }
        search.failures.push_back(opened.failure().words);
        return false;
    };
    WayResult devPort = openDevPort(calls, search.lockdown, kDevPortPath, who);
    search.devPortError = devPort ? 0 : devPort.failure().code;
    if (attempt(std::move(devPort))) return search;
#if QUORIN_PORT_HAVE_IOPERM
    WayResult ioperm = openIoperm(calls, search.lockdown, who);
    search.iopermError = ioperm ? 0 : ioperm.failure().code;
    if (attempt(std::move(ioperm))) return search;
#else
    search.iopermError = ENOSYS;
#endif
    PpdevOpening ppdev = openPpdev(calls, who);
    search.ports = std::move(ppdev.ports);
    search.busy = std::move(ppdev.busy);
    attempt(std::move(ppdev.opening));
    return search;
}

std::string accessRefusedMessage(const AccessSearch& search, const std::string& executable,
                                 const std::string& program) {
    if (search.busy) return busyMessage(search, program);
    std::string text =
        program +
        ": cannot read the parallel port's status register (I/O port 0x379 of LPT1, base "
        "0x378).\n";
    text += triedLines(search.failures);
    if (hasNoLpt1(search)) return text + otherPorts(search, program);
    return text + grantAdvice(search, executable, program);
}

}  // namespace port
