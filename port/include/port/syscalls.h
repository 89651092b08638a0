// SPDX-License-Identifier: MIT
// The system calls the port access methods use, behind one interface so tests can stand in for
// them.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/result.h"
#include "port/status_register.h"

namespace port {

// What stat or fstat tells of a file, as far as the port's checks need it.
struct NodeStatus {
    int type = 0;              // st_mode & S_IFMT: S_IFCHR, S_IFREG, S_IFIFO, ...
    unsigned major = 0;        // of st_rdev, for a device
    unsigned minor = 0;        // of st_rdev, for a device
    std::uint64_t device = 0;  // st_dev: the file system the node is on
    std::uint64_t inode = 0;   // st_ino
};

// Each call returns what the kernel returns, or the errno of its failure.
class Syscalls {
  public:
    virtual ~Syscalls() = default;

    virtual base::SystemResult<int> open(const std::string& path, int flags) = 0;  // the fd
    // What `path` names, symbolic links followed (stat), without opening it.
    virtual base::SystemResult<NodeStatus> stat(const std::string& path) = 0;
    // What `fd` is (fstat).
    virtual base::SystemResult<NodeStatus> fstat(int fd) = 0;
    // The number of bytes read; 0 at the end of the file.
    virtual base::SystemResult<std::size_t> pread(int fd, void* buffer, std::size_t size,
                                                  std::int64_t offset) = 0;
    // The same read as a plain function, for a loop that reads without a call through this
    // interface: the real calls' alone (null for every other).
    virtual DirectRead::Entry directPread() { return nullptr; }
    virtual base::SystemResult<int> ioctl(int fd, unsigned long request, void* argument) = 0;
    virtual base::SystemResult<void> close(int fd) = 0;
    virtual base::SystemResult<void> ioperm(unsigned long from, unsigned long count,
                                            bool turnOn) = 0;
    // Only ever called after ioperm granted `portNumber`; without that the CPU faults.
    virtual std::uint8_t inb(std::uint16_t portNumber) = 0;

    // A time limit for one call that may sleep in the kernel for as long as another process
    // wants (PPCLAIM waits while another program holds the port). Once `bound` has passed,
    // SIGALRM reaches this thread, whose handler does nothing and restarts no call, so the call
    // fails with EINTR. SIGALRM is unblocked in this thread until the limit ends. When no limit
    // could be set, nothing is changed.
    virtual base::SystemResult<void> startDeadline(std::chrono::milliseconds bound) = 0;
    // True once the started limit's time has passed.
    virtual bool deadlinePassed() = 0;
    // Ends the limit: its timer is deleted, and SIGALRM's previous handler and this thread's
    // previous signal mask are back. Nothing happens when no limit was started.
    virtual void endDeadline() = 0;

    // The text of a small file (proc, sysfs).
    virtual base::SystemResult<std::string> readFile(const std::string& path) = 0;
    // The names in a directory (no "." or "..").
    virtual base::SystemResult<std::vector<std::string>> listDirectory(const std::string& path) = 0;
    // The running executable's path, for the setcap advice; empty when unknown.
    virtual std::string executablePath() = 0;
};

// The real calls on this system; ioperm and inb answer ENOSYS / 0xff where the CPU has no I/O
// ports.
Syscalls& linuxSyscalls();

}  // namespace port
