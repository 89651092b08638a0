// SPDX-License-Identifier: MIT
// Start-up: obtain read access to LPT1's status register, install it for _inp, drop privileges.
#pragma once

#include <memory>
#include <string>

#include "port/privilege_calls.h"
#include "port/reporting_reader.h"
#include "port/status_port_access.h"
#include "port/syscalls.h"

namespace port {

// Call once, on the thread that will call _inp, before any window or thread exists. Tries the
// access methods in order, installs the first that works as _inp's reader, then drops every
// privilege (also when no method worked, so nothing after runs privileged). Prints nothing;
// later read failures are reported once each on stderr.
// Started with more privilege than its user (set-user-id, set-group-id, file capabilities), it
// first cleans the environment for the toolkit, and gives the opened register to a port reader
// process of its own (port_reader_process.h): this process then reads only through it.
StatusPortAccess openStatusPort();
// The same over other system calls, for tests.
StatusPortAccess openStatusPort(Syscalls& calls, PrivilegeCalls& privileges,
                                FailureSink readFailures = stderrSink());

}  // namespace port
