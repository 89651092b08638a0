// SPDX-License-Identifier: MIT
// errno values as a person reads them.
#include "port/errno_text.h"

#include <cstring>

namespace port {

std::string describeErrno(int error) {
    // The _np variants are thread-safe and never translated, so messages read the same everywhere.
    const char* description = ::strerrordesc_np(error);
    const char* name = ::strerrorname_np(error);
    if (description == nullptr || name == nullptr) return "errno " + std::to_string(error);
    return std::string{description} + " (" + name + ")";
}

std::string describeRefusal(const std::string& call, int error, const std::string& hint) {
    std::string line = call + ": " + describeErrno(error);
    if (!hint.empty()) line += "; " + hint;
    return line;
}

}  // namespace port
