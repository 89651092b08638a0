// SPDX-License-Identifier: MIT
// quorin-watch's start-up: the chosen status register opened, every privilege dropped after.
#pragma once

#include <memory>
#include <string>

#include "port/open_port.h"
#include "port/privilege_calls.h"
#include "port/status_register.h"
#include "port/syscalls.h"
#include "watch/options.h"

namespace watch {

// LPT1 goes the window's way: the same ways in and order, and, started with more privilege than
// its user, the port reader process. --base and --device are refused then (status 2): the
// privilege may open LPT1's register only, never a port the user picks. A fast period (below
// 1 ms) is refused then too (status 2): the reader process answers one request at a time over a
// pipe. Privileges are dropped before it returns, whatever it found.
port::PortOpening openWatchedPort(const Options& options, port::Syscalls& calls,
                                  port::PrivilegeCalls& privileges);

// --list: the ports in /proc/sys/dev/parport, one a line; status 1 when there is none to list.
struct PortList {
    std::string text;
    int status = 0;
};
PortList listPorts(port::Syscalls& calls);

}  // namespace watch
