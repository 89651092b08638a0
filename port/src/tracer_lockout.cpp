// SPDX-License-Identifier: MIT
// Making a privileged start non-dumpable.
#include "port/tracer_lockout.h"

#include <sys/prctl.h>

#include "port/refusal_writer.h"

namespace port {

base::Result<void> lockOutTracers(PrivilegeCalls& privileges, const std::string& program) {
    if (!privileges.secureExecution()) return {};
    const base::SystemResult<int> made = privileges.prctl(PR_SET_DUMPABLE, 0);
    if (made) return {};
    const int error = made.failure().code;
    return base::failure(tracerLockoutRefusal(error, program), error);
}

}  // namespace port
