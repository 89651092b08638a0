// errno values as a person reads them: the system's own text followed by the constant's name.
#pragma once

#include <string>

namespace port {

// "Permission denied (EACCES)"; an errno the C library does not know reads "errno 4242".
std::string describeErrno(int error);

}  // namespace port
