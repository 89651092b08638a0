// Reading the kernel's lockdown mode.
#include "port/lockdown.h"

namespace port {

Lockdown parseLockdown(const std::string& text) {
    const auto open = text.find('[');
    const auto close = text.find(']', open);
    if (open == std::string::npos || close == std::string::npos) return Lockdown::Unknown;
    const std::string mode = text.substr(open + 1, close - open - 1);
    if (mode == "none") return Lockdown::None;
    if (mode == "integrity") return Lockdown::Integrity;
    if (mode == "confidentiality") return Lockdown::Confidentiality;
    return Lockdown::Unknown;
}

Lockdown readLockdown(Syscalls& calls) {
    const FileText file = calls.readFile(kLockdownPath);
    return file.error != 0 ? Lockdown::Unknown : parseLockdown(file.text);
}

bool blocksRawPortAccess(Lockdown mode) {
    return mode == Lockdown::Integrity || mode == Lockdown::Confidentiality;
}

std::string lockdownName(Lockdown mode) {
    switch (mode) {
        case Lockdown::None:
            return "none";
        case Lockdown::Integrity:
            return "integrity";
        case Lockdown::Confidentiality:
            return "confidentiality";
        case Lockdown::Unknown:
            break;
    }
    return "unknown";
}

}  // namespace port
