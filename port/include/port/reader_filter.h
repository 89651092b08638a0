// SPDX-License-Identifier: MIT
// The seccomp filter that confines the port reader process to its one job.
#pragma once

#include "base/result.h"
#include "port/status_register.h"

namespace port {

// Allows reading `requests`, writing `answers`, the register's one read call (`call`: pread of
// one byte at 0x379, or PPRSTATUS, on its descriptor, or nothing for inb), and ending the
// process; with `clock`, also reading the monotonic clock (where the C library cannot read it
// without the kernel) and sleeping on it until an absolute time, as a sampling loop does. Every
// other system call, or these with other arguments, kills the process.
// Sets no_new_privs first, as an unprivileged filter needs. Fails with the errno of the kernel's
// refusal of the filter.
base::SystemResult<void> confineToPortReads(int requests, int answers, const ReadCall& call,
                                            bool clock = false);

}  // namespace port
