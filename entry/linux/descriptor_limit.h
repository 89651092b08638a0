// SPDX-License-Identifier: MIT
// Enough file descriptors for the program, settled before it opens any of its own.
#pragma once

#include <sys/resource.h>

#include <optional>
#include <string>

#include "base/result.h"

namespace entry {

// The soft limit asked for: enough for every connection, pipe and font file the toolkit opens,
// and no more than select(2)'s FD_SETSIZE, which a library may still use.
inline constexpr rlim_t kWantedDescriptors = 1024;
// Below this hard limit the program refuses to start. Measured: a run under X needs 9 (the
// standard three, the port, the X connection, Qt's event fds), under Wayland 13 (its socket and
// pipes); the accessibility bus, the port reader's pipes, fonts and the error box's child add
// more, and this leaves room for them.
inline constexpr rlim_t kLeastDescriptors = 64;

// The soft limit to set for `soft` and `hard` (RLIM_INFINITY for none): kWantedDescriptors, or
// the hard limit if lower; a soft limit already higher stays. Null when even the hard limit is
// below kLeastDescriptors.
std::optional<rlim_t> softLimitFor(rlim_t soft, rlim_t hard);

// Raises the process's soft RLIMIT_NOFILE by softLimitFor. Nothing when the program may go on;
// otherwise the one line to print, starting with `programName`.
base::Result<void> raiseDescriptorLimit(const std::string& programName);

}  // namespace entry
