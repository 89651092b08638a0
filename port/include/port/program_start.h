// SPDX-License-Identifier: MIT
// The first lines of main() of each program that opens the port (quorin, quorin-watch).
#pragma once

#include <optional>
#include <string>

namespace port {

// First, before the arguments are read and before anything is opened or forked: a privileged
// start is closed to tracing (lockOutTracers), and descriptors 0, 1 and 2 are made sure of, so
// that neither the port nor the display's socket can take the number of a closed one. The exit
// status to stop with when either fails (the lockout's failure on stderr); nothing otherwise.
std::optional<int> startPortProgram(const std::string& program);

}  // namespace port
