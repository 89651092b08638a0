// SPDX-License-Identifier: MIT
// The check that a path opened for the port is the kind of file the port is, not something put
// in its place.
#pragma once

#include <string>

#include "base/result.h"
#include "port/refusal.h"
#include "port/syscalls.h"

namespace port {

// A check that passes, or the way's refusal that says what it found instead.
using NodeCheck = base::Result<void, WayRefusal>;

// Every node is opened with O_NONBLOCK before privileges are dropped, so that a FIFO or a device
// that waits cannot hold up a start-up that still holds them; then this check runs.
// Passes when `fd` (opened from `path`) is a character device, or a regular file where
// `regularFileToo` (the simulated port); otherwise the refusal names what was found.
NodeCheck checkNodeType(Syscalls& calls, int fd, const std::string& path, bool regularFileToo);

// The errnos that say no node, or no device behind it, is there (ENOENT, ENXIO, ENODEV).
bool isMissingNode(int error);

// "a FIFO (named pipe)", "a directory", ... for an st_mode & S_IFMT value.
std::string describeFileType(int type);

// ppdev's nodes are the character devices of this major number; the minor is the port's number,
// N of parportN.
inline constexpr unsigned kPpdevMajor = 99;

// What `path` names (symbolic links followed), looked at before it is opened: a ppdev node, or
// the refusal that says what it is instead (with no code), or why it could not be looked at
// (stat's errno). Opening is not harmless: a serial port raises its modem lines when it is
// opened, so nothing but a ppdev node is ever opened as one.
base::Result<NodeStatus, WayRefusal> checkPpdevPath(Syscalls& calls, const std::string& path);

// Whether `fd`, opened from `path`, is the very node `checked` found there: the same device
// number, and the same inode on the same file system, so that a path changed between the check
// and the opening is caught before any ioctl reaches what it names now.
NodeCheck checkOpenedNode(Syscalls& calls, int fd, const std::string& path,
                          const NodeStatus& checked);

}  // namespace port
