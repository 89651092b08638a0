// SPDX-License-Identifier: MIT
// The names the running program goes by, on every platform.
#pragma once

#include <string>

namespace framework {

// The executable's file name as the system started it (not argv[0], which whoever starts it
// chooses), without its folder; on Windows without ".exe". Empty when it cannot be named.
std::string executableFileName();

// The name a line on stderr starts with ("name: what went wrong"): the C library's short name of
// the program on Linux (program_invocation_short_name), the executable's file name without
// ".exe" on Windows.
const char* diagnosticName();

}  // namespace framework
