// SPDX-License-Identifier: MIT
// The check that a path opened for the port is the kind of file the port is, not something put
// in its place.
#pragma once

#include <string>

#include "base/result.h"
#include "port/syscalls.h"

namespace port {

// Every node is opened with O_NONBLOCK before privileges are dropped, so that a FIFO or a device
// that waits cannot hold up a start-up that still holds them; then this check runs.
// Nothing when `fd` (opened from `path`) is a character device, or a regular file where
// `regularFileToo` (the simulated port); otherwise one line naming what was found.
base::Result<void> checkNodeType(Syscalls& calls, int fd, const std::string& path,
                                 bool regularFileToo);

// "a FIFO (named pipe)", "a directory", ... for an st_mode & S_IFMT value.
std::string describeFileType(int type);

}  // namespace port
