// SPDX-License-Identifier: MIT
// Access method 1: /dev/port, where the file offset is the I/O port number. Passive: reads only.
#pragma once

#include <cstdint>
#include <string>

#include "port/credentials.h"
#include "port/lockdown.h"
#include "port/status_register.h"
#include "port/syscalls.h"

namespace port {

inline constexpr const char* kDevPortPath = "/dev/port";

// Opens `path` read-only (without waiting: O_NONBLOCK), refuses anything that is neither a
// character device nor a regular file, and makes one test read; each later read is one 1-byte
// pread at 0x379.
// Opening the real node needs CAP_SYS_RAWIO and read permission on it; the open descriptor keeps
// working after privileges are dropped. `path` is another file only where a file stands in for it.
// A refusal's hint leaves out what `who` already holds.
WayResult openDevPort(Syscalls& calls, Lockdown lockdown, const std::string& path = kDevPortPath,
                      const Credentials& who = {});
// The same for the status register at `statusPort` (base + 1 of a port elsewhere, such as a PCIe
// card at 0xd010), for quorin-watch --base. Its register has no read call the port reader process
// allows unless `statusPort` is 0x379.
WayResult openDevPortAt(Syscalls& calls, Lockdown lockdown, std::uint16_t statusPort,
                        const std::string& path = kDevPortPath, const Credentials& who = {});

}  // namespace port
