// SPDX-License-Identifier: MIT
// Access method 3: ppdev, the kernel's user-space parallel port driver (/dev/parportN, group lp).
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "port/credentials.h"
#include "port/refused_ways.h"
#include "port/status_register.h"
#include "port/syscalls.h"
#include "port/system_ports.h"

namespace port {

// How long the claim waits for another program to let go of the port before it gives up.
inline constexpr std::chrono::milliseconds kClaimBound{2000};

struct PpdevOpening {
    WayResult opening = WayRefusal{};
    std::vector<SystemPort> ports;   // every port the kernel lists, in number order
    std::optional<BusyPort> busy;    // set when another program holds the port
    std::optional<unsigned> number;  // N of the parportN the node opens, once it was checked
    bool notAPortDevice = false;     // the node is no ppdev parallel port device
};

// Finds the parport whose base address is 0x378, opens its /dev/parportN and claims it (PPCLAIM)
// before the test read; each read is one PPRSTATUS, the status register as the hardware holds it.
// The claim waits at most `bound` for another program to let go of the port (a deadline through
// `calls`); one given up leaves the port to its holder and only closes the node. Destroying the
// register releases the port (PPRELEASE) and closes the node. Claiming lets ppdev restore the
// port's control lines to the kernel's idle state; quorin itself writes nothing. A refusal's hint
// leaves out what `who` already holds.
PpdevOpening openPpdev(Syscalls& calls, const Credentials& who = {},
                       std::chrono::milliseconds bound = kClaimBound);

// The same for the node `path` the user names (quorin-watch --device): /dev/parportN, whichever
// base address it has. A path whose name is not parportN, one that names anything but a ppdev
// node (a character device of major 99; looked at before it is opened, and the opened node then
// checked to be that one before any ioctl) and a device that knows no PPCLAIM are refused as not
// a parallel port device (notAPortDevice).
PpdevOpening openPpdevNode(Syscalls& calls, const std::string& path, const Credentials& who = {},
                           std::chrono::milliseconds bound = kClaimBound);

}  // namespace port
