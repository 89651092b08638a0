// SPDX-License-Identifier: MIT
// The system calls the port access methods use, behind one interface so tests can stand in for
// them.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace port {

// The text of a small file (proc, sysfs), or the errno that kept it from being read.
struct FileText {
    std::string text;
    int error = 0;
};

// The names in a directory (no "." or ".."), or the errno that kept it from being listed.
struct DirectoryListing {
    std::vector<std::string> names;
    int error = 0;
};

// What stat or fstat tells of a file, as far as the port's checks need it.
struct NodeStatus {
    int type = 0;              // st_mode & S_IFMT: S_IFCHR, S_IFREG, S_IFIFO, ...
    unsigned major = 0;        // of st_rdev, for a device
    unsigned minor = 0;        // of st_rdev, for a device
    std::uint64_t device = 0;  // st_dev: the file system the node is on
    std::uint64_t inode = 0;   // st_ino
};

// Each call returns what the kernel returns, with failures as -errno instead of -1 and errno.
class Syscalls {
  public:
    virtual ~Syscalls() = default;

    virtual int open(const std::string& path, int flags) = 0;  // fd or -errno
    // What `path` names, symbolic links followed (stat), without opening it: 0 or -errno.
    virtual int stat(const std::string& path, NodeStatus& status) = 0;
    // What `fd` is (fstat): 0 or -errno.
    virtual int fstat(int fd, NodeStatus& status) = 0;
    virtual long pread(int fd, void* buffer, std::size_t size, std::int64_t offset) = 0;
    virtual int ioctl(int fd, unsigned long request, void* argument) = 0;
    virtual int close(int fd) = 0;
    virtual int ioperm(unsigned long from, unsigned long count, int turnOn) = 0;
    // Only ever called after ioperm granted `portNumber`; without that the CPU faults.
    virtual std::uint8_t inb(std::uint16_t portNumber) = 0;

    // A time limit for one call that may sleep in the kernel for as long as another process
    // wants (PPCLAIM waits while another program holds the port). Once `bound` has passed,
    // SIGALRM reaches this thread, whose handler does nothing and restarts no call, so the call
    // fails with EINTR. SIGALRM is unblocked in this thread until the limit ends. 0, or -errno
    // when no limit could be set (then nothing is changed).
    virtual int startDeadline(std::chrono::milliseconds bound) = 0;
    // True once the started limit's time has passed.
    virtual bool deadlinePassed() = 0;
    // Ends the limit: its timer is deleted, and SIGALRM's previous handler and this thread's
    // previous signal mask are back. Nothing happens when no limit was started.
    virtual void endDeadline() = 0;

    virtual FileText readFile(const std::string& path) = 0;
    virtual DirectoryListing listDirectory(const std::string& path) = 0;
    // The running executable's path, for the setcap advice; empty when unknown.
    virtual std::string executablePath() = 0;
};

// The real calls on this system; ioperm and inb answer -ENOSYS / 0xff where the CPU has no I/O
// ports.
Syscalls& linuxSyscalls();

}  // namespace port
