// SPDX-License-Identifier: MIT
// Start-up: obtain read access to LPT1's status register, install it for _inp, drop privileges.
#pragma once

#include <memory>
#include <string>

#include "port/open_port.h"
#include "port/privilege_calls.h"
#include "port/reporting_reader.h"
#include "port/status_port_access.h"
#include "port/syscalls.h"

namespace port {

// Call once, on the thread that will call _inp, before any window or thread exists. Tries the
// access methods of `request` in order (port::openPort's), installs the first that works as
// _inp's reader, with the port's name and status register (installedPort), then drops every
// privilege (also when no method worked, so nothing after runs privileged). Prints nothing;
// later read failures are reported once each on stderr.
// Started with more privilege than its user (set-user-id, set-group-id, file capabilities), it
// first cleans the environment for the toolkit, and gives the opened register to a port reader
// process of its own (port_reader_process.h): this process then reads only through it.
// A refusal's exit status is the opening's: 2 for a request the start may not make.
StatusPortAccess openStatusPort(const PortRequest& request = {});
// The same over other system calls, for tests.
StatusPortAccess openStatusPort(Syscalls& calls, PrivilegeCalls& privileges,
                                FailureSink readFailures = stderrSink(),
                                const PortRequest& request = {});

// What the window names an opened port: "LPT1", the node's name ("parport1"), or for a base
// the kernel does not list, the base itself ("0xE010"; one it lists is named as the kernel names
// it); and its status register. Short, to fit the dialog's fixed label.
PortIdentity identityOf(const OpenedPort& opened, const PortRequest& request, Syscalls& calls);

}  // namespace port
