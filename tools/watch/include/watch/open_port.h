// SPDX-License-Identifier: MIT
// quorin-watch's start-up: the chosen status register opened, every privilege dropped after.
#pragma once

#include <memory>
#include <string>

#include "port/privilege_calls.h"
#include "port/status_register.h"
#include "port/syscalls.h"
#include "watch/options.h"

namespace watch {

struct WatchedPort {
    std::unique_ptr<port::StatusRegister> reg;  // null when refused
    std::string name;                           // "LPT1", "/dev/parport1", "base 0xd010"
    std::uint16_t statusPort = 0;               // the register's I/O port (ppdev: as listed)
    int status = 0;       // the exit status when refused: 1 no access, 2 a request refused
    std::string message;  // then the message, ending in a newline
};

// LPT1 goes the window's way: the same ways in and order, and, started with more privilege than
// its user, the port reader process. --base and --device are refused then (status 2): the
// privilege may open LPT1's register only, never a port the user picks. Privileges are dropped
// before it returns, whatever it found.
WatchedPort openWatchedPort(const Options& options, port::Syscalls& calls,
                            port::PrivilegeCalls& privileges);

// --list: the ports in /proc/sys/dev/parport, one a line; status 1 when there is none to list.
struct PortList {
    std::string text;
    int status = 0;
};
PortList listPorts(port::Syscalls& calls);

}  // namespace watch
