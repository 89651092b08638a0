// SPDX-License-Identifier: MIT
// Giving up every privilege once the status port is open, before any window exists.
#pragma once

#include "base/result.h"
#include "port/privilege_calls.h"

namespace port {

// Nothing, or the step that failed and why (with its errno).
using DropResult = base::Result<void>;

// In this order: empties the capability bounding set where the process may (CAP_SETPCAP), clears
// the ambient set, returns a set-group-id / set-user-id start to the real gid and uid (group
// first, while the user id may still change it) and checks they stuck, clears the effective,
// permitted and inheritable sets, and sets no_new_privs so no later exec can gain any back.
// Then it reads everything back: ok only if no capability is left.
// Open descriptors (/dev/port, ppdev) and ioperm permission stay usable afterwards.
DropResult dropPrivileges(PrivilegeCalls& calls);

}  // namespace port
