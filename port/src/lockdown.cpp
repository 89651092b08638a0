// SPDX-License-Identifier: MIT
// Reading the kernel's lockdown mode.
#include "port/lockdown.h"

#include <array>

namespace port {
namespace {

// The kernel's words for the modes, for reading the file and for naming a mode in a message.
struct ModeName {
    Lockdown mode;
    const char* name;
};
constexpr std::array<ModeName, 3> kModeNames{{
    {Lockdown::None, "none"},
    {Lockdown::Integrity, "integrity"},
    {Lockdown::Confidentiality, "confidentiality"},
}};

}  // namespace

Lockdown parseLockdown(const std::string& text) {
    const auto open = text.find('[');
    const auto close = text.find(']', open);
    if (open == std::string::npos || close == std::string::npos) return Lockdown::Unknown;
    const std::string mode = text.substr(open + 1, close - open - 1);
    for (const ModeName& known : kModeNames) {
        if (mode == known.name) return known.mode;
    }
    return Lockdown::Unknown;
}

Lockdown readLockdown(Syscalls& calls) {
    const base::SystemResult<std::string> file = calls.readFile(kLockdownPath);
    return file ? parseLockdown(*file) : Lockdown::Unknown;
}

bool blocksRawPortAccess(Lockdown mode) {
    return mode == Lockdown::Integrity || mode == Lockdown::Confidentiality;
}

std::string lockdownName(Lockdown mode) {
    for (const ModeName& known : kModeNames) {
        if (mode == known.mode) return known.name;
    }
    return "unknown";
}

std::string lockdownRefusal(Lockdown mode, const std::string& what) {
    return "the kernel is locked down (" + lockdownName(mode) + "), which refuses " + what +
           " even to root";
}

}  // namespace port
