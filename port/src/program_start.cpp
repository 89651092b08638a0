// SPDX-License-Identifier: MIT
// The first steps of a program that opens the port.
#include "port/program_start.h"

#include "base/standard_descriptors.h"
#include "port/privilege_calls.h"
#include "port/tracer_lockout.h"

namespace port {

base::Result<void> startPortProgram(const std::string& program) {
    // The lockout opens nothing, so it comes first; its failure is told once stderr is there.
    base::Result<void> lockout = lockOutTracers(linuxPrivilegeCalls(), program);
    if (!base::openMissingStandardDescriptors()) return base::failure({});
    return lockout;
}

}  // namespace port
