// SPDX-License-Identifier: MIT
// What a program asks to read, and what opening it yields, on every platform: the register with
// the port's names and status port, or the refusal to show.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/parallel_port.h"
#include "base/result.h"
#include "port/status_register.h"

namespace port {

// Which port a program was asked to read.
struct PortRequest {
    enum class Kind {
        Lpt1,    // LPT1: on Linux the status register at 0x379; on Windows where Windows lists it
        Base,    // a port at another base, read at base + 1
        Device,  // a ppdev node the user names, whatever its base (Linux)
    };
    Kind kind = Kind::Lpt1;
    std::uint16_t base = base::kLpt1Base;  // for Base
    std::string device;                    // for Device: /dev/parportN
};

struct OpenedPort {
    std::unique_ptr<StatusRegister> reg;
    std::string name;              // "LPT1", "LPT2", "/dev/parport1", "base 0xd010"
    std::uint16_t statusPort = 0;  // the register's I/O port; 0 when unknown (an unlisted node)
    // What the window's labels call it, short to fit them: "LPT1", the node's port ("parport1"),
    // or for a base the system does not list, the base itself ("0xE010"; one it lists is named
    // as the system names it).
    std::string labelName;
};

// Why no register was opened, as the program shows it before it stops.
struct PortRefusal {
    int status = 1;       // the exit status: 1 no access, 2 the request itself was refused
    std::string message;  // every way tried, its error and what to do; ends in a newline
};

using PortOpening = base::Result<OpenedPort, PortRefusal>;

}  // namespace port
