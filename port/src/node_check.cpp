// SPDX-License-Identifier: MIT
// What kind of file an opened port path is.
#include "port/node_check.h"

#include <sys/stat.h>

#include <cerrno>
#include <sstream>

namespace port {
namespace {

// The drivers the kernel lists for a character major in /proc/devices ("4" -> "tty, ttyS");
// empty when it lists none or the file cannot be read.
std::string driversOf(Syscalls& calls, unsigned major) {
    const base::SystemResult<std::string> devices = calls.readFile("/proc/devices");
    if (!devices) return {};
    std::istringstream lines(*devices);
    std::string line;
    std::string names;
    bool character = false;
    while (std::getline(lines, line)) {
        if (line.rfind("Character devices:", 0) == 0) {
            character = true;
            continue;
        }
        if (line.rfind("Block devices:", 0) == 0) break;
        std::istringstream fields(line);
        unsigned number = 0;
        std::string name;
        if (character && fields >> number >> name && number == major)
            names += (names.empty() ? "" : ", ") + name;
    }
    return names;
}

// "a regular file", "the character device 1:5 (mem)".
std::string describeNode(Syscalls& calls, const NodeStatus& node) {
    if (node.type != S_IFCHR) return describeFileType(node.type);
    std::string text =
        "the character device " + std::to_string(node.major) + ":" + std::to_string(node.minor);
    const std::string drivers = driversOf(calls, node.major);
    return drivers.empty() ? text : text + " (" + drivers + ")";
}

bool isPpdevNode(const NodeStatus& node) {
    return node.type == S_IFCHR && node.major == kPpdevMajor;
}

}  // namespace

bool isMissingNode(int error) { return error == ENOENT || error == ENXIO || error == ENODEV; }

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

NodeCheck checkNodeType(Syscalls& calls, int fd, const std::string& path, bool regularFileToo) {
    const base::SystemResult<NodeStatus> status = calls.fstat(fd);
    if (!status) return WayRefusal{path, "fstat", errnoCode(status.failure().code), {}};
    const int type = status->type;
    if (type == S_IFCHR || (regularFileToo && type == S_IFREG)) return {};
    return WayRefusal{path,
                      {},
                      {},
                      "is " + describeFileType(type) + ", not " +
                          (regularFileToo ? "the port's character device (or a regular file "
                                            "standing in for it)"
                                          : "a character device") +
                          "; not used"};
}

base::Result<NodeStatus, WayRefusal> checkPpdevPath(Syscalls& calls, const std::string& path) {
    const base::SystemResult<NodeStatus> node = calls.stat(path);
    if (!node) return WayRefusal{path, "stat", errnoCode(node.failure().code), {}};
    if (isPpdevNode(*node)) return *node;
    return WayRefusal{path,
                      {},
                      {},
                      "is " + describeNode(calls, *node) +
                          ", not a ppdev parallel port device (a character device of major " +
                          std::to_string(kPpdevMajor) + "); not opened"};
}

NodeCheck checkOpenedNode(Syscalls& calls, int fd, const std::string& path,
                          const NodeStatus& checked) {
    const base::SystemResult<NodeStatus> found = calls.fstat(fd);
    if (!found) return WayRefusal{path, "fstat", errnoCode(found.failure().code), {}};
    const NodeStatus& opened = *found;
    const bool sameDevice = opened.type == checked.type && opened.major == checked.major &&
                            opened.minor == checked.minor;
    if (sameDevice && opened.device == checked.device && opened.inode == checked.inode) return {};
    return WayRefusal{
        path,
        {},
        {},
        "changed between its check and its opening (" + describeNode(calls, checked) + " then, " +
            (sameDevice ? "another node of it" : describeNode(calls, opened)) + " now); not used"};
}

}  // namespace port
