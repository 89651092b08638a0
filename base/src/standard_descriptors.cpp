// SPDX-License-Identifier: MIT
// Opening the standard descriptors that are missing on /dev/null; flushing standard output.
#include "base/standard_descriptors.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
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

int finishStandardOutput(const char* program) {
    errno = 0;
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return 0;
    const int error = errno != 0 ? errno : EIO;
    std::fprintf(stderr, "%s: writing the output failed: %s\n", program, std::strerror(error));
    return 1;
}

}  // namespace base
