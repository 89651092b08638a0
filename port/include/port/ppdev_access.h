// Access method 3: ppdev, the kernel's user-space parallel port driver (/dev/parportN, group lp).
#pragma once

#include <optional>
#include <string>

#include "port/status_register.h"
#include "port/syscalls.h"

namespace port {

inline constexpr const char* kParportProcDir = "/proc/sys/dev/parport";

// The first number of a parportN/base-addr file ("888\t1912\n" -> 0x378), nothing if there is none.
std::optional<unsigned long> parseBaseAddress(const std::string& text);

// Finds the parport whose base address is 0x378, opens its /dev/parportN and claims it (PPCLAIM)
// before the test read; each read is one PPRSTATUS, the status register as the hardware holds it.
// Destroying the register releases the port (PPRELEASE) and closes the node. Claiming lets ppdev
// restore the port's control lines to the kernel's idle state; quorin itself writes nothing.
Opening openPpdev(Syscalls& calls);

}  // namespace port
