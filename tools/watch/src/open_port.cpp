// SPDX-License-Identifier: MIT
// Opening the port quorin-watch was asked for, and listing the system's ports.
#include "watch/open_port.h"

#include <cerrno>
#include <cstdio>

#include "base/numbers.h"
#include "port/errno_text.h"
#include "port/open_port.h"
#include "port/privilege_drop.h"
#include "port/system_ports.h"
#include "watch/record.h"

namespace watch {
namespace {

constexpr const char* kName = "quorin-watch";

}  // namespace

port::PortOpening openWatchedPort(const Options& options, port::Syscalls& calls,
                                  port::PrivilegeCalls& privileges) {
    // So started, the port is read by a process of its own, a request over a pipe each sample:
    // far too slow for fast mode, which would claim a rate it cannot reach.
    if (isFast(options.periodNs) && privileges.secureExecution()) {
        const port::DropResult drop = port::dropPrivileges(privileges);
        return port::PortRefusal{
            2, std::string{kName} +
                   ": --period below 1ms not while running with elevated privilege (set-user-id, "
                   "set-group-id or file capabilities): start a copy without it, with the port's "
                   "own permission (a user in group lp reads ppdev: --device /dev/parport0)\n" +
                   (drop ? std::string{} : port::dropFailureMessage(drop.failure(), kName) + "\n")};
    }
    const port::OpenRules rules{
        kName, true,
        "quorin-watch --list shows the system's parallel ports; --device /dev/parportN or "
        "--base 0xNNNN reads another one.\n"};
    return port::openPort(options.port, rules, calls, privileges);
}

PortList listPorts(port::Syscalls& calls) {
    const port::SystemPorts listing = port::readSystemPorts(calls);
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
    for (const port::SystemPort& listed : listing.ports) {
        const std::string name = listed.name();
        // A USB adapter has no I/O ports: no base and no status register to read with --base.
        const bool usb = listed.isUsbAdapter();
        const std::string base = usb ? "-" : listed.base ? base::hexNumber(*listed.base) : "?";
        const std::string status = usb           ? "-"
                                   : listed.base ? base::hexNumber(*listed.base + 1)
                                                 : "?";
        const std::string holder = listed.holder.empty() ? "none" : listed.holder;
        const char* note = listed.isLpt1() ? "  (LPT1)"
                           : usb ? "  (a USB adapter without I/O ports: read it with --device)"
                                 : "";
        char row[512];
        std::snprintf(row, sizeof row, "%-9s %-14s %-7s %-7s %-23s %s%s\n", name.c_str(),
                      listed.node().c_str(), base.c_str(), status.c_str(),
                      listed.modes.empty() ? "?" : listed.modes.c_str(), holder.c_str(), note);
        text += row;
    }
    return {text, 0};
}

}  // namespace watch
