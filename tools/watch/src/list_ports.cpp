// SPDX-License-Identifier: MIT
// quorin-watch --list: the ports the kernel lists.
#include <cerrno>
#include <cstdio>

#include "base/numbers.h"
#include "port/errno_text.h"
#include "port/system_ports.h"
#include "watch/open_port.h"

namespace watch {

base::Result<std::string, port::PortRefusal> listPorts(const port::PortCalls& calls) {
    const base::SystemResult<std::vector<port::SystemPort>> listing =
        port::readSystemPorts(calls.system);
    if (!listing || listing->empty()) {
        const int error = listing ? 0 : listing.failure().code;
        return port::PortRefusal{
            1, std::string{"quorin-watch: no parallel port is listed in "} + port::kParportProcDir +
                   (error == ENOENT || error == 0
                        ? std::string{" (no parallel port driver is loaded: sudo modprobe -a "
                                      "parport_pc ppdev)"}
                        : " (" + port::describeErrno(error) + ")") +
                   "\n"};
    }
    std::string text = "port      device         base    status  modes                   holder\n";
    for (const port::SystemPort& listed : *listing) {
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
    return text;
}

}  // namespace watch
