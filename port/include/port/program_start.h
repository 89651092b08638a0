// SPDX-License-Identifier: MIT
// The first lines of main() of each program that opens the port (quorin, quorin-watch).
#pragma once

#include <string>

#include "base/result.h"

namespace port {

// First, before the arguments are read and before anything is opened or forked: a privileged
// start is closed to tracing (lockOutTracers), and descriptors 0, 1 and 2 are made sure of, so
// that neither the port nor the display's socket can take the number of a closed one. When either
// fails the program stops with status 1, after the failure's words on stderr (none when the
// standard descriptors could not be opened: then nothing can be said).
base::Result<void> startPortProgram(const std::string& program);

}  // namespace port
