// SPDX-License-Identifier: MIT
// Opening the standard descriptors that are missing on /dev/null; flushing standard output.
#include "base/standard_descriptors.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

namespace base {

bool openMissingStandardDescriptors() { return openMissingStandardDescriptors("/dev/null"); }

#ifdef _WIN32
// The Windows C runtime keeps descriptors 0 to 2 for the standard handles whether or not the
// process was given any, so no file it opens can take their numbers.
bool openMissingStandardDescriptors(const char*) { return true; }
#else
namespace {

// Whether `fd` is the C library's stand-in for a descriptor the process was started without. In
// a privileged start (set-user-id, file capabilities) glibc opens one on each closed standard
// descriptor before main, each the wrong way round for its use: /dev/full write-only on 0,
// /dev/null read-only on 1 (and read-write on 2). Every write to such a descriptor 1 fails with
// EBADF, so an output the user closed would fail the program there and be discarded in an
// ordinary start. Only those two devices, opened so, are taken for it: any other file the user
// gave stays as it is.
bool isLibraryStandIn(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0) return false;
    const int access = flags & O_ACCMODE;
    const bool usable = fd == STDIN_FILENO ? access != O_WRONLY : access != O_RDONLY;
    struct stat held {};
    if (usable || ::fstat(fd, &held) != 0 || !S_ISCHR(held.st_mode)) return false;
    return held.st_rdev == makedev(1, 3) || held.st_rdev == makedev(1, 7);  // null, full
}

}  // namespace

bool openMissingStandardDescriptors(const char* nullDevice) {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        const int mode = fd == STDIN_FILENO ? O_RDONLY : O_WRONLY;
        if (isLibraryStandIn(fd)) {
            // Put over it, as if it had been missing: the number stays taken throughout.
            const int opened = ::open(nullDevice, mode | O_CLOEXEC);
            if (opened < 0) return false;
            const bool moved = ::dup2(opened, fd) == fd;
            ::close(opened);
            if (!moved) return false;
            continue;
        }
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free number: this one, as those below it are open by now.
        const int opened = ::open(nullDevice, mode);
        if (opened == fd) continue;
        if (opened >= 0) ::close(opened);
        return false;
    }
    return true;
}
#endif

int finishStandardOutput(const char* program) {
    // A text longer than the stream's buffer was partly written while it was put in: a write that
    // failed then left its errno, and the flush has nothing more to say.
    const int earlier = std::ferror(stdout) != 0 ? errno : 0;
    errno = 0;
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return 0;
    const int error = errno != 0 ? errno : earlier != 0 ? earlier : EIO;
    std::fprintf(stderr, "%s: writing the output failed: %s\n", program, std::strerror(error));
    return 1;
}

}  // namespace base
