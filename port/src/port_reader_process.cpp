// SPDX-License-Identifier: MIT
// Starting the port reader process, its confinement, and its loop.
#include "port/port_reader_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <string>

#include "port/errno_text.h"
#include "port/privilege_drop.h"
#include "port/reader_filter.h"
#include "port_reader_client.h"
#include "port_reader_protocol.h"

namespace port {
namespace {

// The reader's ends of the pipes.
struct ServedPipes {
    int requests = -1;
    int answers = -1;
};

// Closes every descriptor but the reader's pipes and the register's. One left open would be of
// no use to anyone (the filter allows reading and writing only the pipes), but it would keep a
// pipe or a terminal of whoever started quorin open after the window process is gone.
void closeAllBut(std::array<int, 3> kept) {
    std::sort(kept.begin(), kept.end());
    unsigned next = 0;  // the lowest descriptor not yet closed or kept
    for (const int fd : kept) {
        if (fd < 0) continue;
        const auto keep = static_cast<unsigned>(fd);
        if (keep > next) ::close_range(next, keep - 1, 0);
        next = std::max(next, keep + 1);
    }
    ::close_range(next, ~0U, 0);
}

// Ends the reader at once with the one call the filter allows for it: a sanitizer's _exit would
// first make calls of its own (sigaltstack) that the filter refuses. Not [[noreturn]] for the
// same reason: before each call to a function so marked, AddressSanitizer makes that call too.
void endThisProcess(int status) { ::syscall(SYS_exit_group, status); }

std::string failedCall(const std::string& call, int error) {
    return call + " failed: " + describeErrno(error);
}

// How much a work's answer pipe may hold: the most an unprivileged process may ask for by
// default (/proc/sys/fs/pipe-max-size), so that a burst of events waits there rather than being
// dropped while the other side is busy.
constexpr int kWorkPipeBytes = 1 << 20;

// A work's pipe: what it receives waits; what it sends never does.
std::string readyForWork(int answers, ReaderWork& work) {
    const int flags = ::fcntl(answers, F_GETFL);
    if (flags < 0 || ::fcntl(answers, F_SETFL, flags | O_NONBLOCK) != 0) {
        return failedCall("fcntl(O_NONBLOCK) on the answer pipe", errno);
    }
    // A smaller pipe only makes a full one likelier: the system's refusal is no failure.
    (void)::fcntl(answers, F_SETPIPE_SZ, kWorkPipeBytes);
    return work.prepare();
}

class PipeChannel final : public ReaderChannel {
  public:
    explicit PipeChannel(ServedPipes pipes) : m_pipes(pipes) {}
    base::SystemResult<std::size_t> receive(void* bytes, std::size_t size) override {
        const ssize_t got = ::read(m_pipes.requests, bytes, size);
        if (got < 0) return base::systemError(errno);
        return static_cast<std::size_t>(got);
    }
    base::SystemResult<std::size_t> sendSome(const void* bytes, std::size_t size) override {
        for (;;) {
            const ssize_t sent = ::write(m_pipes.answers, bytes, size);
            if (sent >= 0) return static_cast<std::size_t>(sent);
            if (errno == EAGAIN) return std::size_t{0};
            if (errno != EINTR) return base::systemError(errno);
        }
    }

  private:
    ServedPipes m_pipes;
};

// Everything between the fork and serving; empty when the reader may serve.
std::string confine(ServedPipes pipes, const ReadCall& call, pid_t parent,
                    PrivilegeCalls& privileges, ReaderWork* work) {
    if (const DropResult drop = dropPrivileges(privileges); !drop) {
        return "dropping its privileges: " + drop.failure().words;
    }
    // After the drop: a change of credentials resets both.
    if (const base::SystemResult<int> r = privileges.prctl(PR_SET_DUMPABLE, 0); !r) {
        return failedCall("prctl(PR_SET_DUMPABLE, 0)", r.failure().code);
    }
    if (const base::SystemResult<int> r = privileges.prctl(PR_SET_PDEATHSIG, SIGKILL); !r) {
        return failedCall("prctl(PR_SET_PDEATHSIG, SIGKILL)", r.failure().code);
    }
    // The window process may have ended before the death signal was set.
    if (::getppid() != parent) endThisProcess(0);
    if (work != nullptr) {
        if (std::string failure = readyForWork(pipes.answers, *work); !failure.empty())
            return failure;
    }
    if (const base::SystemResult<void> r =
            confineToPortReads(pipes.requests, pipes.answers, call, work != nullptr);
        !r) {
        return failedCall("seccomp (the reader's filter)", r.failure().code);
    }
    return {};
}

[[noreturn]] void runReader(StatusRegister& reg, ServedPipes pipes, pid_t parent,
                            PrivilegeCalls& privileges, ReaderWork* work) {
    const ReadCall call = reg.readCall();
    closeAllBut({pipes.requests, pipes.answers, call.fd});
    if (const std::string failure = confine(pipes, call, parent, privileges, work);
        !failure.empty()) {
        const std::string message = reader::kFailed + failure;
        (void)!::write(pipes.answers, message.data(), message.size());
        endThisProcess(1);
    }
    const char ready = reader::kReady;
    if (::write(pipes.answers, &ready, 1) != 1) endThisProcess(1);
    if (work != nullptr) {
        PipeChannel channel{pipes};
        work->run(reg, channel);
    } else {
        servePortRequests(reg, pipes.requests, pipes.answers);
    }
    endThisProcess(0);
    __builtin_unreachable();
}

constexpr const char* kEndedBeforeReady = "it ended before it was ready";

// The reader's first message: empty when it is ready, else why it is not.
std::string awaitReady(int answers) {
    const base::SystemResult<bool> ready = awaitReadable(answers, kReaderStartTimeoutMs);
    if (!ready) return failedCall("poll", ready.failure().code);
    if (!*ready) {
        return "it did not say it was ready within " + std::to_string(kReaderStartTimeoutMs) +
               " ms";
    }
    // The mark alone first: a work may send its own messages right behind its ready mark, and
    // they are the work's to read.
    char mark = 0;
    ssize_t got = 0;
    do {
        got = ::read(answers, &mark, 1);
    } while (got < 0 && errno == EINTR);
    if (got < 0) return failedCall("read", errno);
    if (got == 1 && mark == reader::kReady) return {};
    if (got == 1 && mark == reader::kFailed) {
        // Written in one call of less than PIPE_BUF bytes: the rest is all there.
        char message[512];
        do {
            got = ::read(answers, message, sizeof message);
        } while (got < 0 && errno == EINTR);
        if (got > 0) return std::string(message, static_cast<std::size_t>(got));
    }
    return kEndedBeforeReady;
}

constexpr const char* kReader = "the port reader process";

WayResult readerRefused(const std::string& why) { return WayRefusal{kReader, {}, {}, why}; }
WayResult readerCallFailed(const char* call, int error) {
    return WayRefusal{kReader, call, errnoCode(error), {}};
}

}  // namespace

void servePortRequests(StatusRegister& reg, int requests, int answers) {
    for (;;) {
        char request[64];
        const ssize_t got = ::read(requests, request, sizeof request);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return;
        const RegisterRead read = reg.read();
        const ReadFailure failure = read ? ReadFailure{} : read.failure();
        const reader::Answer answer{static_cast<std::int32_t>(failure.kind),
                                    failure.code,
                                    static_cast<std::uint8_t>(read ? 1 : 0),
                                    read ? *read : std::uint8_t{0},
                                    {}};
        ssize_t sent = 0;
        do {
            sent = ::write(answers, &answer, sizeof answer);
        } while (sent < 0 && errno == EINTR);
        if (sent != sizeof answer) return;
    }
}

WayResult startPortReader(std::unique_ptr<StatusRegister> reg, PrivilegeCalls& privileges,
                          ReaderWork* work) {
    int requests[2];
    int answers[2];
    if (::pipe2(requests, O_CLOEXEC) != 0) return readerCallFailed("pipe2", errno);
    if (::pipe2(answers, O_CLOEXEC) != 0) {
        const int error = errno;
        ::close(requests[0]);
        ::close(requests[1]);
        return readerCallFailed("pipe2", error);
    }
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child == 0) runReader(*reg, {requests[0], answers[1]}, parent, privileges, work);

    ReaderPipes pipes{requests[1], answers[0], requests[0]};
    ::close(answers[1]);  // so that the reader's end is the only one: its end is the pipe's
    if (child < 0) {
        const int error = errno;
        closePipes(pipes);
        return readerCallFailed("fork", error);
    }
    reg->letGoAfterFork();
    if (std::string failure = awaitReady(pipes.answers); !failure.empty()) {
        closePipes(pipes);
        const std::string ended = endReader(child);
        // One that ended by itself says how (its status, or the signal that ended it).
        if (failure == kEndedBeforeReady) failure += " (it " + ended + ")";
        return readerRefused(failure);
    }
    return WayResult{
        std::make_unique<PortReaderClient>(std::move(reg), pipes, child, work != nullptr)};
}

}  // namespace port
