// SPDX-License-Identifier: MIT
// Reading the status register through the port reader process: one request, one answer a read.
#include "port_reader_client.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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

int awaitReadable(int fd, int milliseconds) {
    pollfd ready{fd, POLLIN, 0};
    int result = 0;
    do {
        result = ::poll(&ready, 1, milliseconds);
    } while (result < 0 && errno == EINTR);
    return result < 0 ? -errno : result;
}

PortReaderClient::PortReaderClient(std::unique_ptr<StatusRegister> origin, ReaderPipes pipes,
                                   pid_t reader)
    : m_origin(std::move(origin)), m_pipes(pipes), m_reader(reader) {}

PortReaderClient::~PortReaderClient() { stopReader(); }

void PortReaderClient::stopReader() {
    if (m_pipes.requests < 0) return;
    closePipes(m_pipes);
    m_howItEnded = endReader(m_reader);
}

RegisterRead PortReaderClient::read() {
    if (m_pipes.requests < 0) return {std::nullopt, kReaderEnded};
    const char request = reader::kRequest;
    ssize_t sent = 0;
    do {
        sent = ::write(m_pipes.requests, &request, 1);
    } while (sent < 0 && errno == EINTR);
    if (sent != 1) return lose(kReaderEnded);

    // A reader that was stopped, or hangs, is given up like one that ended, since a late answer
    // could no longer be told from the next one.
    const int ready = awaitReadable(m_pipes.answers, kReaderAnswerTimeoutMs);
    if (ready == 0) return lose(kReaderSilent);
    reader::Answer answer{};
    ssize_t got = 0;
    do {
        got = ::read(m_pipes.answers, &answer, sizeof answer);
    } while (got < 0 && errno == EINTR);
    if (ready < 0 || got != sizeof answer) return lose(kReaderEnded);
    if (answer.hasValue != 0) return {answer.value, 0};
    return {std::nullopt, answer.error};
}

RegisterRead PortReaderClient::lose(int why) {
    stopReader();
    return {std::nullopt, why};
}

std::string PortReaderClient::describeFailure(int error) const {
    const std::string reader = "the port reader process (pid " + std::to_string(m_reader) + ")";
    switch (error) {
        case kReaderEnded:
            return m_origin->path() + ": " + reader + " has ended (" + m_howItEnded + ")";
        case kReaderSilent:
            return m_origin->path() + ": " + reader + " gave no answer within " +
                   std::to_string(kReaderAnswerTimeoutMs) + " ms and was stopped";
        default:
            return m_origin->describeFailure(error);
    }
}

// The reader is this process's child, not the new one's: that one only drops the pipes.
void PortReaderClient::letGoAfterFork() { closePipes(m_pipes); }

}  // namespace port
