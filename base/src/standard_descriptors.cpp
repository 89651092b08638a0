// SPDX-License-Identifier: MIT
// Opening the standard descriptors that are missing on /dev/null.
#include "base/standard_descriptors.h"

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace base {

bool openMissingStandardDescriptors() { return openMissingStandardDescriptors("/dev/null"); }

#ifdef _WIN32
// The Windows C runtime keeps descriptors 0 to 2 for the standard handles whether or not the
// process was given any, so no file it opens can take their numbers.
bool openMissingStandardDescriptors(const char*) { return true; }
#else
bool openMissingStandardDescriptors(const char* nullDevice) {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free number: this one, as those below it are open by now.
        const int opened = ::open(nullDevice, fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (opened == fd) continue;
        if (opened >= 0) ::close(opened);
        return false;
    }
    return true;
}
#endif

}  // namespace base
