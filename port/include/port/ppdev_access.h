// SPDX-License-Identifier: MIT
// Access method 3: ppdev, the kernel's user-space parallel port driver (/dev/parportN, group lp).
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "port/credentials.h"
#include "port/status_register.h"
#include "port/syscalls.h"

namespace port {

inline constexpr const char* kParportProcDir = "/proc/sys/dev/parport";

// How long the claim waits for another program to let go of the port before it gives up.
inline constexpr std::chrono::milliseconds kClaimBound{2000};

// The first number of a parportN/base-addr file ("888\t1912\n" -> 0x378), nothing if there is none.
std::optional<unsigned long> parseBaseAddress(const std::string& text);

// A parallel port the kernel lists in /proc/sys/dev/parport.
struct ParallelPort {
    unsigned number = 0;  // N of parportN and /dev/parportN
    std::string base;     // as a message shows it: "0x378", or why it is unknown
    bool isLpt1 = false;  // its base address is 0x378
};

// LPT1 held by another program: the claim gave up, or was refused at once.
struct BusyPort {
    std::string node;                     // "/dev/parport0"
    std::string holder;                   // the device the kernel names; empty if it names none
    std::chrono::milliseconds waited{0};  // how long the claim waited; 0: refused at once
};

struct PpdevOpening {
    Opening opening;
    std::vector<ParallelPort> ports;  // every port the kernel lists, in number order
    std::optional<BusyPort> busy;     // set when another program holds LPT1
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

// N of a path whose last component is parportN (/dev/parport1 -> 1); nothing for any other path.
std::optional<unsigned> ppdevNodeNumber(const std::string& path);

// The same for the node `path` the user names (quorin-watch --device): /dev/parportN, whichever
// base address it has. A path whose name is not parportN, a node that is not a character device
// and a device that knows no PPCLAIM are refused with error ENOTTY: not a parallel port device.
PpdevOpening openPpdevNode(Syscalls& calls, const std::string& path, const Credentials& who = {},
                           std::chrono::milliseconds bound = kClaimBound);

// A parallel port as /proc/sys/dev/parport/parportN describes it.
struct ListedPort {
    unsigned number = 0;                // N of parportN
    std::optional<unsigned long> base;  // base-addr's first number; nothing when unreadable
    std::string modes;                  // "PCSPP,TRISTATE,EPP", empty when unreadable
    std::string holder;                 // devices/active; empty when free or unreadable
};
struct PortListing {
    std::vector<ListedPort> ports;  // in number order
    int error = 0;                  // the errno that kept the directory from being listed
};
PortListing listParallelPorts(Syscalls& calls);

// What the kernel's name for the holder of a port means to a person: "lp" is the printer driver,
// "ppdevN" a program using ppdev; another name is shown as it is.
std::string describeHolder(const std::string& holder);

}  // namespace port
