// SPDX-License-Identifier: MIT
// The first step of a start with more privilege than its user has: no process of that user's may
// trace this one or take its descriptors.
#pragma once

#include <string>

#include "base/result.h"
#include "port/privilege_calls.h"

namespace port {

// In a start with more privilege than its user has (AT_SECURE: set-user-id, set-group-id or file
// capabilities), makes the process non-dumpable (PR_SET_DUMPABLE 0). A file-capability start
// changes no user id, so the kernel leaves it dumpable after exec when the caller held those
// capabilities already (setpriv does): once the capabilities are dropped, any process of the
// same user could then ptrace it or take its descriptors with pidfd_getfd, the open port among
// them. Called first, before the port is opened and before any fork (a forked port reader is
// non-dumpable from its first instruction), and again by the openings, so that none opens the
// port of such a start while the process can be traced. Does nothing in any other start: there
// the process holds nothing its user could not open, and stays debuggable.
// When the call fails, the one message `program` shows before it stops.
base::Result<void> lockOutTracers(PrivilegeCalls& privileges, const std::string& program);

}  // namespace port
