// SPDX-License-Identifier: MIT
// The one way every program of ours opens a parallel port's status register: what it asks for,
// the ways tried in order, every privilege dropped after; the register, or the refusal to show.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/parallel_port.h"
#include "base/result.h"
#include "port/privilege_calls.h"
#include "port/status_register.h"
#include "port/syscalls.h"

namespace port {

// Which port a program was asked to read.
struct PortRequest {
    enum class Kind {
        Lpt1,    // the status register at 0x379: /dev/port, ioperm, then ppdev
        Base,    // a port at another base: /dev/port, then ioperm, at base + 1
        Device,  // a ppdev node the user names, whatever its base
    };
    Kind kind = Kind::Lpt1;
    std::uint16_t base = base::kLpt1Base;  // for Base
    std::string device;                    // for Device: /dev/parportN
};

// Who asks, and what it may do.
struct OpenRules {
    std::string program;  // named in every message: "quorin", "quorin-watch"
    // Started with more privilege than its user (set-user-id, set-group-id, file capabilities),
    // the program reads LPT1 through a port reader process of its own; Base and Device are
    // refused then, so that the privilege never opens a port the user picks.
    bool readerAllowed = true;
    // Said after a refusal of LPT1: how this program reads another port ("quorin-watch --list
    // shows ..."); empty when it reads LPT1 only.
    std::string otherPortsAdvice;
};

struct OpenedPort {
    std::unique_ptr<StatusRegister> reg;
    std::string name;              // "LPT1", "/dev/parport1", "base 0xd010"
    std::uint16_t statusPort = 0;  // the register's I/O port; 0 when unknown (an unlisted node)
};

// Why no register was opened, as the program shows it before it stops.
struct PortRefusal {
    int status = 1;       // the exit status: 1 no access, 2 the request itself was refused
    std::string message;  // every way tried, its error and what to do; ends in a newline
};

using PortOpening = base::Result<OpenedPort, PortRefusal>;

// Call once, before any window or thread exists. A privileged start is first made non-dumpable
// (lockOutTracers) and cleans the environment for the toolkit; then the request's ways are tried in
// order, the winner is handed to a port reader process when the start was privileged, and every
// privilege is dropped, also when nothing opened, so that nothing after runs privileged.
PortOpening openPort(const PortRequest& request, const OpenRules& rules, Syscalls& calls,
                     PrivilegeCalls& privileges);

}  // namespace port
