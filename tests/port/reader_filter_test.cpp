// SPDX-License-Identifier: MIT
// The port reader's seccomp filter: its few calls go through, anything else kills the process.
#include "port/reader_filter.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <linux/ppdev.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "port_file.h"

namespace port {
namespace {

// What became of a child that confined itself and then made one call.
enum class Outcome { Allowed, Killed, Other };

// In a forked child: confines itself for `kind` (with the clock, for a work) on a file holding
// 0x37A bytes, reads a request, makes `call` (given the answer pipe and the register's
// descriptor), then says "done" on the answer pipe, the one descriptor it may still write.
Outcome confinedCall(ReadCall::Kind kind, bool clock, const std::function<long(int, int)>& call,
                     std::string& detail) {
    const testing::PortFile file{0};
    const int fd = ::open(file.path().c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return Outcome::Other;
    int requests[2];
    int answers[2];
    if (::pipe(requests) != 0 || ::pipe(answers) != 0) return Outcome::Other;
    (void)!::write(requests[1], "?", 1);  // a request waiting for the child to read

    const pid_t child = ::fork();
    if (child == 0) {
        if (!confineToPortReads(requests[0], answers[1], {kind, fd}, clock)) ::_exit(3);
        char request = 0;
        if (::read(requests[0], &request, 1) != 1) ::syscall(SYS_exit_group, 4);
        call(answers[1], fd);
        (void)!::write(answers[1], "done", 4);
        ::syscall(SYS_exit_group, 0);  // not _exit: a sanitizer's makes calls of its own first
    }
    for (const int end : {requests[0], requests[1], answers[1], fd}) ::close(end);
    int status = 0;
    ::waitpid(child, &status, 0);
    char said[8] = {};
    const ssize_t got = ::read(answers[0], said, sizeof said);
    ::close(answers[0]);
    if (WIFSIGNALED(status)) {
        detail = strsignal(WTERMSIG(status));
        return WTERMSIG(status) == SIGSYS ? Outcome::Killed : Outcome::Other;
    }
    detail = "exit status " + std::to_string(WEXITSTATUS(status));
    return WEXITSTATUS(status) == 0 && got == 4 ? Outcome::Allowed : Outcome::Other;
}

TEST(ReaderFilter, AllowsTheReadersOwnCallsAndKillsOnAnythingElse) {
    using Kind = ReadCall::Kind;
    struct Case {
        const char* name;
        Kind kind;
        std::function<long(int, int)> call;
        Outcome expected;
        bool clock = false;  // the filter of a reader that runs a work
    };
    char byte = 0;
    // The kernel's calls themselves: the C library would read the clock without them.
    timespec time{};
    const auto clockRead = [&](clockid_t clock) {
        return [&time, clock](int, int) { return ::syscall(SYS_clock_gettime, clock, &time); };
    };
    const auto clockSleep = [&](clockid_t clock, int flags) {
        return [&time, clock, flags](int, int) {
            time = {0, 1};  // long past, as an absolute time
            return ::syscall(SYS_clock_nanosleep, clock, flags, &time, nullptr);
        };
    };
    const std::vector<Case> cases{
        {"nothing but the request and the answer", Kind::None, [](int, int) { return 0L; },
         Outcome::Allowed},
        {"pread of the status byte", Kind::PreadStatus,
         [&](int, int fd) { return ::pread(fd, &byte, 1, 0x379); }, Outcome::Allowed},
        {"PPRSTATUS", Kind::PpdevStatus, [&](int, int fd) { return ::ioctl(fd, PPRSTATUS, &byte); },
         Outcome::Allowed},
        {"pread at another port", Kind::PreadStatus,
         [&](int, int fd) { return ::pread(fd, &byte, 1, 0x60); }, Outcome::Killed},
        {"pread of the data register beside it", Kind::PreadStatus,
         [&](int, int fd) { return ::pread(fd, &byte, 1, 0x378); }, Outcome::Killed},
        {"pread of the control register beside it", Kind::PreadStatus,
         [&](int, int fd) { return ::pread(fd, &byte, 1, 0x37A); }, Outcome::Killed},
        // The offset's high half is checked too: 0x379 + 4 GiB reaches past the port space.
        {"pread at the status byte 4 GiB on", Kind::PreadStatus,
         [&](int, int fd) { return ::pread(fd, &byte, 1, 0x379 + (off_t{1} << 32)); },
         Outcome::Killed},
        {"pread of two bytes", Kind::PreadStatus,
         [&](int, int fd) {
             char two[2];
             return ::pread(fd, two, 2, 0x379);
         },
         Outcome::Killed},
        {"pread on the answer pipe", Kind::PreadStatus,
         [&](int answers, int) { return ::pread(answers, &byte, 1, 0x379); }, Outcome::Killed},
        {"reading the register's file", Kind::PreadStatus,
         [&](int, int fd) { return ::read(fd, &byte, 1); }, Outcome::Killed},
        {"writing the register's file", Kind::PreadStatus,
         [&](int, int fd) { return ::write(fd, &byte, 1); }, Outcome::Killed},
        {"pread for a ppdev register", Kind::PpdevStatus,
         [&](int, int fd) { return ::pread(fd, &byte, 1, 0x379); }, Outcome::Killed},
        {"pread for inb", Kind::None, [&](int, int fd) { return ::pread(fd, &byte, 1, 0x379); },
         Outcome::Killed},
        {"PPRSTATUS on the answer pipe", Kind::PpdevStatus,
         [&](int answers, int) { return ::ioctl(answers, PPRSTATUS, &byte); }, Outcome::Killed},
        {"PPRSTATUS for a pread register", Kind::PreadStatus,
         [&](int, int fd) { return ::ioctl(fd, PPRSTATUS, &byte); }, Outcome::Killed},
        {"writing the control lines", Kind::PpdevStatus,
         [&](int, int fd) { return ::ioctl(fd, PPWCONTROL, &byte); }, Outcome::Killed},
        {"writing to stderr", Kind::None, [](int, int) { return ::write(2, "x", 1); },
         Outcome::Killed},
        {"opening a file", Kind::PreadStatus,
         [](int, int) { return long{::open("/etc/hostname", O_RDONLY)}; }, Outcome::Killed},
        {"getpid", Kind::None, [](int, int) { return ::syscall(SYS_getpid); }, Outcome::Killed},
        {"a new socket", Kind::None,
         [](int, int) { return long{::socket(AF_UNIX, SOCK_STREAM, 0)}; }, Outcome::Killed},
        {"the monotonic clock, for a work", Kind::PreadStatus, clockRead(CLOCK_MONOTONIC),
         Outcome::Allowed, true},
        {"an absolute sleep on it, for a work", Kind::PreadStatus,
         clockSleep(CLOCK_MONOTONIC, TIMER_ABSTIME), Outcome::Allowed, true},
        {"pread of the status byte, for a work", Kind::PreadStatus,
         [&](int, int fd) { return ::pread(fd, &byte, 1, 0x379); }, Outcome::Allowed, true},
        {"the monotonic clock, without a work", Kind::PreadStatus, clockRead(CLOCK_MONOTONIC),
         Outcome::Killed},
        {"the wall clock, for a work", Kind::PreadStatus, clockRead(CLOCK_REALTIME),
         Outcome::Killed, true},
        {"a relative sleep, for a work", Kind::PreadStatus, clockSleep(CLOCK_MONOTONIC, 0),
         Outcome::Killed, true},
        {"a sleep on the wall clock, for a work", Kind::PreadStatus,
         clockSleep(CLOCK_REALTIME, TIMER_ABSTIME), Outcome::Killed, true},
        {"nanosleep, for a work", Kind::PreadStatus,
         [&](int, int) {
             time = {0, 1};
             return ::syscall(SYS_nanosleep, &time, nullptr);
         },
         Outcome::Killed, true},
        {"pread at another port, for a work", Kind::PreadStatus,
         [&](int, int fd) { return ::pread(fd, &byte, 1, 0x378); }, Outcome::Killed, true},
    };
    for (const Case& c : cases) {
        std::string detail;
        EXPECT_EQ(confinedCall(c.kind, c.clock, c.call, detail), c.expected)
            << c.name << ": " << detail;
    }
}

}  // namespace
}  // namespace port
