// SPDX-License-Identifier: MIT
// The seams an opening reaches the system through on this platform: this process's own calls,
// or the fakes a test stands in with.
#pragma once

#ifdef _WIN32
#include "port/windows_port.h"
#include "port/windows_system_ports.h"
#else
#include "port/privilege_calls.h"
#include "port/syscalls.h"
#endif

namespace port {

#ifdef _WIN32
struct PortCalls {
    WindowsPortCalls& port;      // the ways in: msvcrt's _inp, InpOut32's DLL
    WindowsSystemCalls& system;  // Windows' list of ports and its driver policy
};
#else
struct PortCalls {
    Syscalls& system;            // the ways in, and the kernel's list of ports
    PrivilegeCalls& privileges;  // what the process holds, and the drop
};
#endif

// This process's own calls.
PortCalls systemPortCalls();

}  // namespace port
