// The ways to LPT1's status register, tried in a fixed order until one works.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "port/lockdown.h"
#include "port/status_register.h"
#include "port/syscalls.h"

namespace port {

struct AccessSearch {
    std::unique_ptr<StatusRegister> reg;  // the first method that opened and read; null if none
    std::vector<std::string> failures;    // one line for each method refused before it
    Lockdown lockdown = Lockdown::Unknown;
};

// /dev/port, then ioperm (only where the CPU has I/O port instructions), then ppdev.
AccessSearch findStatusRegister(Syscalls& calls);

// The one message shown when every method was refused: each path tried with its error, how to
// grant access, and what kernel lockdown does. `executable` is named in the setcap command.
std::string accessRefusedMessage(const AccessSearch& search, const std::string& executable);

}  // namespace port
