// SPDX-License-Identifier: MIT
// The ways to LPT1's status register, tried in a fixed order until one works.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "port/credentials.h"
#include "port/lockdown.h"
#include "port/ppdev_access.h"
#include "port/status_register.h"
#include "port/syscalls.h"

namespace port {

struct AccessSearch {
    std::unique_ptr<StatusRegister> reg;  // the first method that opened and read; null if none
    std::vector<std::string> failures;    // one line for each method refused before it
    Lockdown lockdown = Lockdown::Unknown;
    Credentials held;               // what the process held while it tried
    int devPortError = 0;           // the errno that refused /dev/port (0: none, or not one)
    int iopermError = 0;            // the same for ioperm; ENOSYS where there is no ioperm
    std::vector<SystemPort> ports;  // the parallel ports the kernel lists
    std::optional<BusyPort> busy;   // LPT1, held by another program
};

// /dev/port, then ioperm (only where the CPU has I/O port instructions), then ppdev: the passive
// ways first. `who` is what the process holds, so that no refusal advises what it has already.
AccessSearch findStatusRegister(Syscalls& calls, const Credentials& who = {});

// "Tried, in this order:" and one indented line for each refusal, as the refusal messages list
// the ways that were tried.
std::string triedLines(const std::vector<std::string>& failures);

// The one message shown when every method was refused: each path tried with its error, and what
// to do about it. That is how to grant access (leaving out what the process holds already, and
// what cannot help on this kernel) and what kernel lockdown does; or, when another program holds
// LPT1, who holds it and how to get it back; or, when the system has no port at 0x378, the ports
// it has. `executable` is named in the setcap command, `program` wherever the message names the
// program that was refused.
std::string accessRefusedMessage(const AccessSearch& search, const std::string& executable,
                                 const std::string& program = "quorin");

}  // namespace port
