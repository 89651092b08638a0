// SPDX-License-Identifier: MIT
// quorin-watch's start-up: the chosen status register opened, every privilege dropped after.
#pragma once

#include <memory>
#include <string>

#include "port/port_opening.h"
#include "port/status_register.h"
#include "watch/options.h"

#ifdef _WIN32
#include "port/windows_port.h"
#include "port/windows_system_ports.h"
#else
#include "port/open_port.h"
#include "port/privilege_calls.h"
#include "port/syscalls.h"
#endif

namespace watch {

// --list's answer: the text, and the exit status (1 when there is no port to list).
struct PortList {
    std::string text;
    int status = 0;
};

#ifdef _WIN32
// The port through Windows' ways (the C runtime's _inp, then InpOut32), LPT1 where Windows lists
// it; every refusal names quorin-watch. Fast mode is the same clock-watching loop as on Linux.
port::PortOpening openWatchedPort(const Options& options, port::WindowsPortCalls& calls,
                                  port::WindowsSystemCalls& system);

// --list: the LPT ports Windows lists, each with its I/O ranges and the command that reads it;
// status 1 when it lists none.
PortList listPorts(port::WindowsSystemCalls& system);
#else

// LPT1 goes the window's way: the same ways in and order, and, started with more privilege than
// its user, the port reader process. --base and --device are refused then (status 2): the
// privilege may open LPT1's register only, never a port the user picks. A fast period (below
// 1 ms) is refused then too (status 2): the reader process answers one request at a time over a
// pipe. Privileges are dropped before it returns, whatever it found.
port::PortOpening openWatchedPort(const Options& options, port::Syscalls& calls,
                                  port::PrivilegeCalls& privileges);

// --list: the ports in /proc/sys/dev/parport, one a line; status 1 when there is none to list.
PortList listPorts(port::Syscalls& calls);
#endif

}  // namespace watch
