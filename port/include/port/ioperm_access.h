// SPDX-License-Identifier: MIT
// Access method 2, x86 only: ioperm for port 0x379 alone, then one inb per read. Passive: reads
// only.
#pragma once

#include <cstdint>

#include "port/credentials.h"
#include "port/lockdown.h"
#include "port/status_register.h"
#include "port/syscalls.h"

namespace port {

// Asks for permission on the one port (needs CAP_SYS_RAWIO). The permission belongs to the calling
// thread and the threads it starts later, and outlives a drop of the capability; it is given back
// when the register is destroyed. A refusal's hint leaves out what `who` already holds.
WayResult openIoperm(Syscalls& calls, Lockdown lockdown, const Credentials& who = {});
// The same for the one port `statusPort` (base + 1 of a port elsewhere), for quorin-watch --base.
WayResult openIopermAt(Syscalls& calls, Lockdown lockdown, std::uint16_t statusPort,
                       const Credentials& who = {});

}  // namespace port
