// SPDX-License-Identifier: MIT
// What kind of file an opened port path is.
#include "port/node_check.h"

#include <sys/stat.h>

#include "port/errno_text.h"

namespace port {

std::string describeFileType(int type) {
    switch (type) {
        case S_IFCHR:
            return "a character device";
        case S_IFREG:
            return "a regular file";
        case S_IFIFO:
            return "a FIFO (named pipe)";
        case S_IFSOCK:
            return "a socket";
        case S_IFDIR:
            return "a directory";
        case S_IFBLK:
            return "a block device";
        case S_IFLNK:
            return "a symbolic link";
        default:
            return "a file of unknown type";
    }
}

base::Result<void> checkNodeType(Syscalls& calls, int fd, const std::string& path,
                                 bool regularFileToo) {
    const int type = calls.fileType(fd);
    if (type < 0) return base::failure(describeRefusal(path + ": fstat failed", -type, {}), -type);
    if (type == S_IFCHR || (regularFileToo && type == S_IFREG)) return {};
    return base::failure(path + ": is " + describeFileType(type) + ", not " +
                         (regularFileToo
                              ? "the port's character device (or a regular file standing in for it)"
                              : "a character device") +
                         "; not used");
}

}  // namespace port
