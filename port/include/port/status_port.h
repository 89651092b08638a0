// SPDX-License-Identifier: MIT
// quorin's start-up of the port: the status register opened and installed for _inp, on Linux
// and on Windows.
#pragma once

#include "port/open_port.h"
#include "port/port_calls.h"
#include "port/read_failure_report.h"
#include "port/status_port_access.h"

namespace port {

// Call once, on the thread that will call _inp, before any window or thread exists. Opens
// `request` as openPort does (on Linux every privilege dropped after, and a privileged start read
// through a port reader process of its own) and installs the register as _inp's reader, with the
// port's label name and status register (installedPort): the program reads _inp(0x379), and the
// reader reads the port's own status register. Prints nothing; the refusal's message and exit
// status are the access's (2 for a request the start may not make). Later read failures go to
// `readFailures`, once each.
StatusPortAccess openStatusPort(const PortRequest& request = {},
                                const PortCalls& calls = systemPortCalls(),
                                FailureSink readFailures = stderrSink());

}  // namespace port
