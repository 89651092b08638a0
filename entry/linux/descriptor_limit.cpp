// SPDX-License-Identifier: MIT
// Raising the soft descriptor limit towards the hard one, or the line that refuses to start.
#include "descriptor_limit.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace entry {

std::optional<rlim_t> softLimitFor(rlim_t soft, rlim_t hard) {
    if (hard != RLIM_INFINITY && hard < kLeastDescriptors) return std::nullopt;
    if (soft != RLIM_INFINITY && soft >= kWantedDescriptors) return soft;
    // A soft limit of "unlimited" cannot be lower than the hard limit; keep it.
    if (soft == RLIM_INFINITY) return soft;
    return hard == RLIM_INFINITY ? kWantedDescriptors : std::min(kWantedDescriptors, hard);
}

base::Result<void> raiseDescriptorLimit(const std::string& programName) {
    rlimit limit{};
    // Where the limit cannot be read there is nothing to judge; the program goes on as before.
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return {};
    const std::optional<rlim_t> soft = softLimitFor(limit.rlim_cur, limit.rlim_max);
    if (!soft) {
        return base::failure(
            programName + ": too few file descriptors: the hard limit (ulimit -Hn) is " +
            std::to_string(limit.rlim_max) + ", " + programName + " needs at least " +
            std::to_string(kLeastDescriptors) + "; raise it (limits.conf, LimitNOFILE=)");
    }
    if (*soft == limit.rlim_cur) return {};
    const rlim_t before = limit.rlim_cur;
    limit.rlim_cur = *soft;
    if (::setrlimit(RLIMIT_NOFILE, &limit) == 0 || before >= kLeastDescriptors) return {};
    const int error = errno;
    return base::failure(programName + ": cannot raise the file descriptor limit from " +
                             std::to_string(before) + " to " + std::to_string(*soft) + ": " +
                             std::strerror(error),
                         error);
}

}  // namespace entry
