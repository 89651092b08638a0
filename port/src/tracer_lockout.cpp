// SPDX-License-Identifier: MIT
// Making a privileged start non-dumpable.
#include "port/tracer_lockout.h"

#include <sys/prctl.h>

#include "port/errno_text.h"

namespace port {

base::Result<void> lockOutTracers(PrivilegeCalls& privileges, const std::string& program) {
    if (!privileges.secureExecution()) return {};
    const int r = privileges.prctl(PR_SET_DUMPABLE, 0);
    if (r >= 0) return {};
    return base::failure(
        program +
            ": cannot keep other programs from tracing it: prctl(PR_SET_DUMPABLE, 0) "
            "failed: " +
            describeErrno(-r) + ".\nStarted with more privilege than its user, " + program +
            " stops here rather than open the port where another program could take it.\n",
        -r);
}

}  // namespace port
