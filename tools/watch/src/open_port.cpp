// SPDX-License-Identifier: MIT
// Opening the port quorin-watch was asked for.
#include "watch/open_port.h"

#include <cerrno>
#include <cstdio>
#include <optional>

#include "port/access_methods.h"
#include "port/credentials.h"
#include "port/dev_port_access.h"
#include "port/errno_text.h"
#include "port/lockdown.h"
#include "port/port_reader_process.h"
#include "port/ppdev_access.h"
#include "port/privilege_drop.h"
#include "port/tracer_lockout.h"
#include "watch/record.h"
#if QUORIN_PORT_HAVE_IOPERM
#include "port/ioperm_access.h"
#endif

namespace watch {
namespace {

constexpr const char* kName = "quorin-watch";

// The window's refusal, in quorin-watch's name, with where else it can look.
std::string lpt1Refusal(const port::AccessSearch& search, const std::string& executable) {
    return port::accessRefusedMessage(search, executable, kName) +
           "quorin-watch --list shows the system's parallel ports; --device /dev/parportN or "
           "--base 0xNNNN reads another one.\n";
}

WatchedPort refused(WatchedPort port, int status, std::string message) {
    port.reg.reset();
    port.status = status;
    port.message = std::move(message);
    return port;
}

WatchedPort openBase(const Options& options, port::Syscalls& calls, const port::Credentials& who) {
    WatchedPort result;
    result.name = "base " + hexPort(options.base);
    result.statusPort = static_cast<std::uint16_t>(options.base + 1);
    const port::Lockdown lockdown = port::readLockdown(calls);
    std::vector<std::string> failures;
    port::Opening devPort =
        port::openDevPortAt(calls, lockdown, result.statusPort, port::kDevPortPath, who);
    if (devPort.reg) {
        result.reg = std::move(devPort.reg);
        return result;
    }
    failures.push_back(devPort.failure);
#if QUORIN_PORT_HAVE_IOPERM
    port::Opening ioperm = port::openIopermAt(calls, lockdown, result.statusPort, who);
    if (ioperm.reg) {
        result.reg = std::move(ioperm.reg);
        return result;
    }
    failures.push_back(ioperm.failure);
#endif
    std::string text = std::string{kName} + ": cannot read the status register at " +
                       hexPort(result.statusPort) + " (base " + hexPort(options.base) + ").\n" +
                       port::triedLines(failures);
    text +=
        "Both ways need the capability CAP_SYS_RAWIO: run quorin-watch as root (sudo "
        "quorin-watch --base " +
        hexPort(options.base) +
        "). A port the kernel lists (quorin-watch --list) can be read through ppdev instead, "
        "by a member of group lp: quorin-watch --device /dev/parportN.\n";
    if (port::blocksRawPortAccess(lockdown)) {
        text += "The kernel is locked down (" + port::lockdownName(lockdown) +
                "): only ppdev (--device) can work.\n";
    }
    return refused(std::move(result), 1, text);
}

WatchedPort openDevice(const Options& options, port::Syscalls& calls,
                       const port::Credentials& who) {
    WatchedPort result;
    result.name = options.device;
    port::PpdevOpening ppdev = port::openPpdevNode(calls, options.device, who);
    if (ppdev.opening.reg) {
        result.reg = std::move(ppdev.opening.reg);
        // The status register's number as the kernel lists the port; 0 when it does not. Only
        // this port's base-addr is read: the rest of the listing says nothing about it.
        const std::size_t slash = options.device.find_last_of('/');
        const std::string node = options.device.substr(slash == std::string::npos ? 0 : slash + 1);
        const port::FileText base =
            calls.readFile(std::string{port::kParportProcDir} + "/" + node + "/base-addr");
        if (base.error == 0) {
            if (const std::optional<unsigned long> address = port::parseBaseAddress(base.text)) {
                result.statusPort = static_cast<std::uint16_t>(*address + 1);
            }
        }
        return result;
    }
    if (ppdev.opening.error == ENOTTY) {
        return refused(std::move(result), 2,
                       std::string{kName} + ": " + ppdev.opening.failure + "\n");
    }
    std::string text = std::string{kName} + ": cannot read " + options.device + ": " +
                       ppdev.opening.failure + "\n";
    if (ppdev.busy) {
        text +=
            "Close the program that holds the port" +
            (ppdev.busy->holder.empty() ? std::string{}
                                        : " (" + port::describeHolder(ppdev.busy->holder) + ")") +
            ", then start quorin-watch again.\n";
    }
    return refused(std::move(result), 1, text);
}

}  // namespace

WatchedPort openWatchedPort(const Options& options, port::Syscalls& calls,
                            port::PrivilegeCalls& privileges) {
    const bool separate = privileges.secureExecution();
    WatchedPort result;
    if (std::string locked = port::lockOutTracers(privileges, kName); !locked.empty()) {
        const port::DropResult drop = port::dropPrivileges(privileges);
        if (!drop.ok) locked += port::dropFailureMessage(drop) + "\n";
        return refused(std::move(result), 1, locked);
    }
    if (separate && options.target != Target::Lpt1) {
        const port::DropResult drop = port::dropPrivileges(privileges);
        std::string text = std::string{kName} + ": " +
                           (options.target == Target::Base ? "--base" : "--device") +
                           " not while running with elevated privilege (set-user-id, set-group-id "
                           "or file capabilities): so started, quorin-watch reads LPT1 (0x379) "
                           "only. Run it as a user who may open that port.\n";
        if (!drop.ok) text += port::dropFailureMessage(drop) + "\n";
        return refused(std::move(result), 2, text);
    }
    const port::Credentials who = port::readCredentials(privileges);
    std::string readerFailure;
    if (options.target == Target::Base) {
        result = openBase(options, calls, who);
    } else if (options.target == Target::Device) {
        result = openDevice(options, calls, who);
    } else {
        result.name = "LPT1";
        result.statusPort = port::kStatusPort;
        port::AccessSearch search = port::findStatusRegister(calls, who);
        if (search.reg && separate) {
            port::Opening reader = port::startPortReader(std::move(search.reg), privileges);
            search.reg = std::move(reader.reg);
            readerFailure = std::move(reader.failure);
        }
        if (search.reg) {
            result.reg = std::move(search.reg);
        } else if (!readerFailure.empty()) {
            result = refused(
                std::move(result), 1,
                std::string{kName} + ": cannot read the parallel port: " + readerFailure + "\n");
        } else {
            result = refused(std::move(result), 1, lpt1Refusal(search, calls.executablePath()));
        }
    }
    const port::DropResult drop = port::dropPrivileges(privileges);
    if (!drop.ok) {
        return refused(std::move(result), 1,
                       result.message + port::dropFailureMessage(drop) + "\n");
    }
    return result;
}

PortList listPorts(port::Syscalls& calls) {
    const port::PortListing listing = port::listParallelPorts(calls);
    if (listing.error != 0 || listing.ports.empty()) {
        return {std::string{kName} + ": no parallel port is listed in " + port::kParportProcDir +
                    (listing.error == ENOENT || listing.error == 0
                         ? std::string{" (no parallel port driver is loaded: sudo modprobe -a "
                                       "parport_pc ppdev)"}
                         : " (" + port::describeErrno(listing.error) + ")") +
                    "\n",
                1};
    }
    std::string text = "port      device         base    status  modes                   holder\n";
    for (const port::ListedPort& listed : listing.ports) {
        const std::string name = "parport" + std::to_string(listed.number);
        const std::string base = listed.base ? hexPort(static_cast<unsigned>(*listed.base)) : "?";
        const std::string status =
            listed.base ? hexPort(static_cast<unsigned>(*listed.base + 1)) : "?";
        const std::string holder = listed.holder.empty() ? "none" : listed.holder;
        char row[512];
        std::snprintf(row, sizeof row, "%-9s %-14s %-7s %-7s %-23s %s%s\n", name.c_str(),
                      ("/dev/" + name).c_str(), base.c_str(), status.c_str(),
                      listed.modes.empty() ? "?" : listed.modes.c_str(), holder.c_str(),
                      listed.base && *listed.base == port::kLpt1Base ? "  (LPT1)" : "");
        text += row;
    }
    return {text, 0};
}

}  // namespace watch
