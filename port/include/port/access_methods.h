// SPDX-License-Identifier: MIT
// The ways to a status register on Linux, tried in a fixed order until one works.
#pragma once

#include <cstdint>
#include <memory>

#include "base/result.h"
#include "port/credentials.h"
#include "port/refused_ways.h"
#include "port/status_register.h"
#include "port/syscalls.h"

namespace port {

// The first way that opened and read the register, or what every way found instead.
using RegisterSearch = base::Result<std::unique_ptr<StatusRegister>, WaysRefused>;

// LPT1: /dev/port, then ioperm (only where the CPU has I/O port instructions), then ppdev: the
// passive ways first. `who` is what the process holds, so that no refusal advises what it has
// already.
RegisterSearch findStatusRegister(Syscalls& calls, const Credentials& who);

// The status register at `statusPort` (base + 1 of a port elsewhere, such as a PCIe card at
// 0xd010): /dev/port, then ioperm.
RegisterSearch findStatusRegisterAt(Syscalls& calls, std::uint16_t statusPort,
                                    const Credentials& who);

}  // namespace port
