// Reading the status register through the port reader process: one request, one answer a read.
#include "port_reader_client.h"

#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "port/port_reader_process.h"
#include "port_reader_protocol.h"

namespace port {

void endReader(pid_t reader) {
    ::kill(reader, SIGKILL);
    while (::waitpid(reader, nullptr, 0) < 0 && errno == EINTR) {
    }
}

PortReaderClient::PortReaderClient(std::unique_ptr<StatusRegister> origin, int socket, pid_t reader)
    : origin_(std::move(origin)), socket_(socket), reader_(reader) {}

PortReaderClient::~PortReaderClient() { stopReader(); }

void PortReaderClient::stopReader() {
    if (socket_ < 0) return;
    ::close(socket_);
    socket_ = -1;
    endReader(reader_);
}

RegisterRead PortReaderClient::read() {
    if (socket_ < 0) return {std::nullopt, kReaderEnded};
    const char request = reader::kRequest;
    ssize_t sent = 0;
    do {
        sent = ::send(socket_, &request, 1, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    if (sent != 1) return lose(kReaderEnded);

    reader::Answer answer{};
    ssize_t got = 0;
    do {
        got = ::recv(socket_, &answer, sizeof answer, 0);
    } while (got < 0 && errno == EINTR);
    if (got == sizeof answer) {
        if (answer.hasValue != 0) return {answer.value, 0};
        return {std::nullopt, answer.error};
    }
    // SO_RCVTIMEO ran out: a reader that was stopped, or hangs, is given up like one that ended,
    // since a late answer could no longer be told from the next one.
    return lose(got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) ? kReaderSilent
                                                                     : kReaderEnded);
}

RegisterRead PortReaderClient::lose(int why) {
    stopReader();
    return {std::nullopt, why};
}

std::string PortReaderClient::describeFailure(int error) const {
    const std::string reader = "the port reader process (pid " + std::to_string(reader_) + ")";
    switch (error) {
        case kReaderEnded:
            return origin_->path() + ": " + reader + " has ended";
        case kReaderSilent:
            return origin_->path() + ": " + reader + " gave no answer within " +
                   std::to_string(kReaderAnswerTimeoutMs) + " ms and was stopped";
        default:
            return origin_->describeFailure(error);
    }
}

// The reader is this process's child, not the new one's: that one only drops the socket.
void PortReaderClient::letGoAfterFork() {
    if (socket_ >= 0) ::close(socket_);
    socket_ = -1;
}

}  // namespace port
