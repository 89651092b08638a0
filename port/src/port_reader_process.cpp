// Starting the port reader process, its confinement, and its loop.
#include "port/port_reader_process.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "port/errno_text.h"
#include "port/privilege_drop.h"
#include "port/reader_filter.h"
#include "port_reader_client.h"
#include "port_reader_protocol.h"

namespace port {
namespace {

void sendText(int socket, char kind, const std::string& text) {
    const std::string message = kind + text;
    (void)::send(socket, message.data(), message.size(), MSG_NOSIGNAL);
}

// Closes every descriptor but the two the reader keeps. A descriptor left open would be of no
// use to anyone (the filter allows reading and writing only the socket), but it would keep a
// pipe or a terminal of whoever started quorin open after the window process is gone.
void closeAllBut(int a, int b) {
    const unsigned low = static_cast<unsigned>(std::min(a, b));
    const unsigned high = static_cast<unsigned>(std::max(a, b));
    if (low > 0) ::close_range(0, low - 1, 0);
    if (high > low + 1) ::close_range(low + 1, high - 1, 0);
    ::close_range(high + 1, ~0U, 0);
}

std::string failedCall(const std::string& call, int negativeErrno) {
    return call + " failed: " + describeErrno(-negativeErrno);
}

// Everything between the fork and serving; empty when the reader may serve.
std::string confine(int socket, const ReadCall& call, pid_t parent, PrivilegeCalls& privileges) {
    if (const DropResult drop = dropPrivileges(privileges); !drop.ok) {
        return "dropping its privileges: " + drop.failure;
    }
    // After the drop: a change of credentials resets both.
    if (const int r = privileges.prctl(PR_SET_DUMPABLE, 0); r < 0) {
        return failedCall("prctl(PR_SET_DUMPABLE, 0)", r);
    }
    if (const int r = privileges.prctl(PR_SET_PDEATHSIG, SIGKILL); r < 0) {
        return failedCall("prctl(PR_SET_PDEATHSIG, SIGKILL)", r);
    }
    // The window process may have ended before the death signal was set.
    if (::getppid() != parent) ::_exit(0);
    if (const int r = confineToPortReads(socket, call); r < 0) {
        return failedCall("seccomp (the reader's filter)", r);
    }
    return {};
}

[[noreturn]] void runReader(StatusRegister& reg, int socket, pid_t parent,
                            PrivilegeCalls& privileges) {
    const ReadCall call = reg.readCall();
    closeAllBut(socket, call.fd >= 0 ? call.fd : socket);
    if (const std::string failure = confine(socket, call, parent, privileges); !failure.empty()) {
        sendText(socket, reader::kFailed, failure);
        ::_exit(1);
    }
    const char ready = reader::kReady;
    if (::write(socket, &ready, 1) != 1) ::_exit(1);
    servePortRequests(reg, socket);
    ::_exit(0);
}

int setReceiveTimeout(int socket, int milliseconds) {
    const timeval timeout{milliseconds / 1000, (milliseconds % 1000) * 1000};
    return ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) == 0 ? 0
                                                                                        : -errno;
}

// The reader's first message: empty when it is ready, else why it is not.
std::string awaitReady(int socket) {
    char message[512];
    ssize_t got = 0;
    do {
        got = ::recv(socket, message, sizeof message, 0);
    } while (got < 0 && errno == EINTR);
    if (got == 1 && message[0] == reader::kReady) return {};
    if (got > 1 && message[0] == reader::kFailed) {
        return std::string(message + 1, static_cast<std::size_t>(got - 1));
    }
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        return "it did not say it was ready within " + std::to_string(kReaderStartTimeoutMs) +
               " ms";
    }
    if (got < 0) return failedCall("recv", -errno);
    return "it ended before it was ready";
}

Opening readerRefused(const std::string& why) {
    return {nullptr, "the port reader process: " + why};
}

}  // namespace

void servePortRequests(StatusRegister& reg, int socket) {
    for (;;) {
        char request[64];
        const ssize_t got = ::read(socket, request, sizeof request);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return;
        const RegisterRead read = reg.read();
        const reader::Answer answer{
            read.error, static_cast<std::uint8_t>(read.value ? 1 : 0), read.value.value_or(0), {}};
        ssize_t sent = 0;
        do {
            sent = ::write(socket, &answer, sizeof answer);
        } while (sent < 0 && errno == EINTR);
        if (sent != sizeof answer) return;
    }
}

Opening startPortReader(std::unique_ptr<StatusRegister> reg, PrivilegeCalls& privileges) {
    int sockets[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sockets) != 0) {
        return readerRefused(failedCall("socketpair", -errno));
    }
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child < 0) {
        const int error = errno;
        ::close(sockets[0]);
        ::close(sockets[1]);
        return readerRefused(failedCall("fork", -error));
    }
    if (child == 0) {
        ::close(sockets[0]);
        runReader(*reg, sockets[1], parent, privileges);
    }
    ::close(sockets[1]);
    reg->letGoAfterFork();
    const int socket = sockets[0];

    std::string failure;
    if (const int r = setReceiveTimeout(socket, kReaderStartTimeoutMs); r < 0) {
        failure = failedCall("setsockopt(SO_RCVTIMEO)", r);
    }
    if (failure.empty()) failure = awaitReady(socket);
    if (failure.empty()) {
        if (const int r = setReceiveTimeout(socket, kReaderAnswerTimeoutMs); r < 0) {
            failure = failedCall("setsockopt(SO_RCVTIMEO)", r);
        }
    }
    if (!failure.empty()) {
        ::close(socket);
        endReader(child);
        return readerRefused(failure);
    }
    return {std::make_unique<PortReaderClient>(std::move(reg), socket, child), {}};
}

}  // namespace port
