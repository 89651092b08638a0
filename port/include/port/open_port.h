// SPDX-License-Identifier: MIT
// The one way every program of ours opens a parallel port's status register: what it asks for,
// the ways tried in order, every privilege dropped after; the register, or the refusal to show.
#pragma once

#include <string>

#include "port/port_opening.h"
#include "port/privilege_calls.h"
#include "port/syscalls.h"

namespace port {

// Who asks, and what it may do.
struct OpenRules {
    std::string program;  // named in every message: "quorin", "quorin-watch"
    // Started with more privilege than its user (set-user-id, set-group-id, file capabilities),
    // the program reads LPT1 through a port reader process of its own; Base and Device are
    // refused then, so that the privilege never opens a port the user picks.
    bool readerAllowed = true;
    // Said after a refusal of LPT1: how this program reads another port ("quorin-watch --list
    // shows ..."); empty when it reads LPT1 only.
    std::string otherPortsAdvice;
};

// Call once, before any window or thread exists. A privileged start is first made non-dumpable
// (lockOutTracers) and cleans the environment for the toolkit; then the request's ways are tried in
// order, the winner is handed to a port reader process when the start was privileged, and every
// privilege is dropped, also when nothing opened, so that nothing after runs privileged.
PortOpening openPort(const PortRequest& request, const OpenRules& rules, Syscalls& calls,
                     PrivilegeCalls& privileges);

}  // namespace port
