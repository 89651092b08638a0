// SPDX-License-Identifier: MIT
// The kernel's lockdown mode, which refuses /dev/port and ioperm even to root.
#pragma once

#include <string>

#include "port/syscalls.h"

namespace port {

enum class Lockdown { None, Integrity, Confidentiality, Unknown };

inline constexpr const char* kLockdownPath = "/sys/kernel/security/lockdown";

// Parses the file's text, e.g. "none [integrity] confidentiality": the bracketed word is in force.
Lockdown parseLockdown(const std::string& text);
// Unknown when the file cannot be read (no securityfs, or a kernel without the lockdown module).
Lockdown readLockdown(Syscalls& calls);

// True for the modes that refuse raw port access.
bool blocksRawPortAccess(Lockdown mode);
// "integrity" / "confidentiality" / "none" / "unknown".
std::string lockdownName(Lockdown mode);
// Why `what` (a path or call) was refused under a mode that blocks raw port access:
// "the kernel is locked down (integrity), which refuses /dev/port even to root".
std::string lockdownRefusal(Lockdown mode, const std::string& what);

}  // namespace port
