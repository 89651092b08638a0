// SPDX-License-Identifier: MIT
// Reading the status register through the port reader process: one request, one answer a read.
#include "port_reader_client.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "port/port_reader_process.h"
#include "port_reader_protocol.h"

namespace port {

void closePipes(ReaderPipes& pipes) {
    for (int* fd : {&pipes.requests, &pipes.answers, &pipes.requestsHeld}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
}

std::string endReader(pid_t reader) {
    ::kill(reader, SIGKILL);
    int status = 0;
    while (::waitpid(reader, &status, 0) < 0) {
        if (errno != EINTR) return "not known";
    }
    if (WIFSIGNALED(status)) {
        const char* name = ::sigabbrev_np(WTERMSIG(status));
        return std::string{"killed by "} +
               (name != nullptr ? "SIG" + std::string{name} : std::to_string(WTERMSIG(status)));
    }
    return "exited with status " + std::to_string(WEXITSTATUS(status));
}

base::SystemResult<bool> awaitReadable(int fd, int milliseconds) {
    pollfd ready{fd, POLLIN, 0};
    int result = 0;
    do {
        result = ::poll(&ready, 1, milliseconds);
    } while (result < 0 && errno == EINTR);
    if (result < 0) return base::systemError(errno);
    return result > 0;
}

PortReaderClient::PortReaderClient(std::unique_ptr<StatusRegister> origin, ReaderPipes pipes,
                                   pid_t reader, bool working)
    : m_origin(std::move(origin)), m_pipes(pipes), m_reader(reader), m_working(working) {}

PortReaderClient::~PortReaderClient() { stopReader(); }

void PortReaderClient::stopReader() {
    if (m_pipes.requests < 0) return;
    closePipes(m_pipes);
    m_howItEnded = port::endReader(m_reader);
}

RegisterRead PortReaderClient::read() {
    // A request would reach the work as one of its own messages.
    if (m_working) throw std::logic_error("a port reader that runs a work is read by its work");
    if (m_pipes.requests < 0) return ReadFailure{ReadFailure::Kind::ReaderEnded, 0};
    const char request = reader::kRequest;
    ssize_t sent = 0;
    do {
        sent = ::write(m_pipes.requests, &request, 1);
    } while (sent < 0 && errno == EINTR);
    if (sent != 1) return stopReaderFor(ReadFailure::Kind::ReaderEnded);

    // A reader that was stopped, or hangs, is given up like one that ended, since a late answer
    // could no longer be told from the next one.
    const base::SystemResult<bool> ready = awaitReadable(m_pipes.answers, kReaderAnswerTimeoutMs);
    if (ready && !*ready) return stopReaderFor(ReadFailure::Kind::ReaderSilent);
    reader::Answer answer{};
    ssize_t got = 0;
    do {
        got = ::read(m_pipes.answers, &answer, sizeof answer);
    } while (got < 0 && errno == EINTR);
    if (!ready || got != sizeof answer) return stopReaderFor(ReadFailure::Kind::ReaderEnded);
    if (answer.hasValue != 0) return answer.value;
    return ReadFailure{static_cast<ReadFailure::Kind>(answer.failureKind), answer.failureCode};
}

RegisterRead PortReaderClient::stopReaderFor(ReadFailure::Kind why) {
    stopReader();
    return ReadFailure{why, 0};
}

WayRefusal PortReaderClient::readRefusal(const ReadFailure& failure) const {
    const std::string reader = "the port reader process (pid " + std::to_string(m_reader) + ")";
    switch (failure.kind) {
        case ReadFailure::Kind::ReaderEnded:
            return {path(), {}, {}, reader + " has ended (" + m_howItEnded + ")"};
        case ReadFailure::Kind::ReaderSilent:
            return {path(),
                    {},
                    {},
                    reader + " gave no answer within " + std::to_string(kReaderAnswerTimeoutMs) +
                        " ms and was stopped"};
        default:
            return m_origin->readRefusal(failure);
    }
}

std::string PortReaderClient::describeFailure(const ReadFailure& failure) const {
    const bool readers = failure.kind == ReadFailure::Kind::ReaderEnded ||
                         failure.kind == ReadFailure::Kind::ReaderSilent;
    return readers ? refusalLine(readRefusal(failure)) : m_origin->describeFailure(failure);
}

base::SystemResult<void> PortReaderClient::send(const void* bytes, std::size_t size) {
    if (m_pipes.requests < 0) return base::systemError(EPIPE);
    ssize_t sent = 0;
    do {
        sent = ::write(m_pipes.requests, bytes, size);
    } while (sent < 0 && errno == EINTR);
    if (sent < 0) return base::systemError(errno);
    if (static_cast<std::size_t>(sent) != size) return base::systemError(EPIPE);
    return {};
}

base::SystemResult<ReaderWorkLink::Received> PortReaderClient::receive(void* bytes,
                                                                       std::size_t size,
                                                                       int timeoutMs) {
    if (m_pipes.answers < 0) return Received{0, true};
    QUORIN_TRY_ASSIGN(const bool ready, awaitReadable(m_pipes.answers, timeoutMs));
    if (!ready) return Received{};
    ssize_t got = 0;
    do {
        got = ::read(m_pipes.answers, bytes, size);
    } while (got < 0 && errno == EINTR);
    if (got < 0) return base::systemError(errno);
    return Received{static_cast<std::size_t>(got), got == 0};
}

// Only while it has not been reaped: its process id is not another's yet.
void PortReaderClient::askToStop() {
    if (m_pipes.requests >= 0) ::kill(m_reader, SIGTERM);
}

std::string PortReaderClient::endReader() {
    stopReader();
    return describeFailure({ReadFailure::Kind::ReaderEnded, 0});
}

// The reader is this process's child, not the new one's: that one only drops the pipes.
void PortReaderClient::letGoAfterFork() { closePipes(m_pipes); }

}  // namespace port
