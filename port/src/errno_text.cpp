// SPDX-License-Identifier: MIT
// errno values as a person reads them.
#include "port/errno_text.h"

#include <cstring>

namespace port {

std::string describeErrno(int error) {
#ifdef _WIN32
    // The Windows ways give Windows' own codes; an errno there has no name to give.
    return "errno " + std::to_string(error);
#else
    // The _np variants are thread-safe and never translated, so messages read the same everywhere.
    const char* description = ::strerrordesc_np(error);
    const char* name = ::strerrorname_np(error);
    if (description == nullptr || name == nullptr) return "errno " + std::to_string(error);
    return std::string{description} + " (" + name + ")";
#endif
}

}  // namespace port
