// SPDX-License-Identifier: MIT
// errno values as a person reads them, alone and in the one line that tells of a refused call.
#pragma once

#include <string>

namespace port {

// "Permission denied (EACCES)"; an errno the C library does not know reads "errno 4242".
std::string describeErrno(int error);

// "<call>: <describeErrno(error)>", then "; <hint>" when there is a hint (why, or what to do).
std::string describeRefusal(const std::string& call, int error, const std::string& hint);

}  // namespace port
