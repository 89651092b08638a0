// SPDX-License-Identifier: MIT
// The first steps of a program that opens the port.
#include "port/program_start.h"

#include <cstdio>

#include "port/privilege_calls.h"
#include "port/tracer_lockout.h"
#include "startup/standard_descriptors.h"

namespace port {

std::optional<int> startPortProgram(const std::string& program) {
    // The lockout opens nothing, so it comes first; its failure is told once stderr is there.
    const std::string lockout = lockOutTracers(linuxPrivilegeCalls(), program);
    if (!startup::openMissingStandardDescriptors()) return 1;
    if (!lockout.empty()) {
        std::fputs(lockout.c_str(), stderr);
        return 1;
    }
    return std::nullopt;
}

}  // namespace port
