// SPDX-License-Identifier: MIT
// errno values as a person reads them.
#pragma once

#include <string>

namespace port {

// "Permission denied (EACCES)"; an errno the C library does not know reads "errno 4242".
std::string describeErrno(int error);

}  // namespace port
