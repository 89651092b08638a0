// SPDX-License-Identifier: MIT
// What a search for the status register found when none of its ways opened it, on Linux and on
// Windows: every way's refusal in order and the facts a refusal's advice depends on.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "port/credentials.h"
#include "port/lockdown.h"
#include "port/refusal.h"
#include "port/system_ports.h"

namespace port {

// LPT1 held by another program: the claim gave up, or was refused at once.
struct BusyPort {
    std::string node;                     // "/dev/parport0"
    std::string holder;                   // the device the kernel names; empty if it names none
    std::chrono::milliseconds waited{0};  // how long the claim waited; 0: refused at once
};

// Linux: /dev/port, ioperm and (for LPT1) ppdev.
struct WaysRefused {
    std::vector<WayRefusal> tried;          // in the order tried
    Lockdown lockdown = Lockdown::Unknown;  // the kernel's lockdown mode
    Credentials held;                       // what the process held while it tried
    bool devPortMissing = false;            // no /dev/port node, or no driver behind it
    bool iopermMissing = false;             // this kernel or CPU has no ioperm
    std::vector<SystemPort> ports;          // the parallel ports the kernel lists (LPT1's search)
    std::optional<BusyPort> busy;           // LPT1, held by another program
};

// Windows: the code a probe of a port-input routine gives when the routine did not return in
// time, in place of an exception's.
inline constexpr std::uint32_t kProbeTimedOut = 0xFFFFFFFFU;

// Windows: why InpOut32 gave no register; each has its own advice.
enum class InpOutRefusal {
    None,          // it opened
    NoDll,         // no DLL of its name beside the program or in the system folder
    NotLoaded,     // a DLL there that Windows would not load (word size, a DLL it needs, ...)
    NotInpOut,     // a DLL of that name without InpOut32's exports
    DriverClosed,  // InpOut32's DLL, but its driver is not running
    Faulted,       // its Inp32's first call raised an exception instead of reading the port
};

// Windows: the C runtime's _inp, then InpOut32.
struct WindowsWaysRefused {
    std::vector<WayRefusal> tried;
    InpOutRefusal inpOut = InpOutRefusal::None;
    std::string dll;  // the InpOut32 DLL looked for: "inpout32.dll", "inpoutx64.dll"
};

}  // namespace port
