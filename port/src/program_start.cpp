// SPDX-License-Identifier: MIT
// The first steps of a program that opens the port.
#include "port/program_start.h"

#include <cstdio>

#include "base/standard_descriptors.h"
#include "port/privilege_calls.h"
#include "port/tracer_lockout.h"

namespace port {

std::optional<int> startPortProgram(const std::string& program) {
    // The lockout opens nothing, so it comes first; its failure is told once stderr is there.
    const base::Result<void> lockout = lockOutTracers(linuxPrivilegeCalls(), program);
    if (!base::openMissingStandardDescriptors()) return 1;
    if (!lockout) {
        std::fputs(lockout.failure().words.c_str(), stderr);
        return 1;
    }
    return std::nullopt;
}

}  // namespace port
