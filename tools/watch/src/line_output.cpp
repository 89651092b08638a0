// SPDX-License-Identifier: MIT
// Writing quorin-watch's lines: whole, in batches, waiting for a slow reader until a stop request.
#include "watch/line_output.h"

#include <limits.h>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "base/clock.h"
#include "line_pieces.h"

namespace watch {
namespace {

timespec durationOf(std::int64_t ns) {
    return {static_cast<time_t>(ns / base::kSecondNs), static_cast<long>(ns % base::kSecondNs)};
}

}  // namespace

StopRequest stopRequest(const volatile std::sig_atomic_t& flag, std::span<const int> signals) {
    StopRequest stop;
    stop.flag = &flag;
    sigemptyset(&stop.signals);
    for (const int signal : signals) sigaddset(&stop.signals, signal);
    return stop;
}

LineOutput::LineOutput(int fd, StopRequest stop) : m_fd(fd), m_stop(stop) {
    struct stat status {};
    m_regularFile = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

LineOutput::~LineOutput() = default;

OutputResult LineOutput::end(OutputEnded::Why why, int code) {
    m_ended = OutputEnded{why, code};
    return *m_ended;
}

OutputResult LineOutput::write(const std::string& text) {
    m_written = 0;
    if (m_ended) return *m_ended;
    while (m_written < text.size()) {
        if (!m_regularFile) QUORIN_TRY(waitUntilWritable());
        // A piece of at most PIPE_BUF bytes, which a pipe that polls writable (it has a free page)
        // takes whole without blocking. (A pipe whose last page still has room but no page free
        // polls unwritable: the line then waits for the reader a little earlier than a blocking
        // write would, and nothing is lost.) A regular file takes the whole text at once.
        // A terminal may still block a piece it polled writable for; the stop signals are not
        // blocked here, so a stop request interrupts that write (EINTR) and the wait sees it.
        const ssize_t wrote =
            ::write(m_fd, text.data() + m_written,
                    pieceLength(text, m_written, m_regularFile ? text.size() : PIPE_BUF));
        if (wrote >= 0) {
            m_written += static_cast<std::size_t>(wrote);
            continue;
        }
        // Interrupted, or the room another writer took first: wait again, which sees a stop.
        if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
        if (errno == EPIPE) return end(OutputEnded::Why::ReaderGone);
        return end(OutputEnded::Why::WriteFailed, errno);
    }
    return {};
}

OutputResult LineOutput::waitUntilWritable() {
    pollfd watched{m_fd, POLLOUT, 0};
    // Writable, or an error or hang-up that the write itself will name: write now.
    if (::poll(&watched, 1, 0) == 1) return {};
    // The stop signals stay blocked from the look at the flag until ppoll unblocks them, so a
    // signal in between is not lost: it is delivered in ppoll, which returns EINTR.
    sigset_t running;
    ::pthread_sigmask(SIG_BLOCK, &m_stop.signals, &running);
    const timespec every = durationOf(m_workEveryNs);
    int ready = 0;
    while (!m_stop.requested()) {
        ready = ::ppoll(&watched, 1, m_work ? &every : nullptr, &running);
        if (ready > 0 || (ready < 0 && errno != EINTR)) break;
        if (ready == 0) m_work();
    }
    const int pollError = errno;
    ::pthread_sigmask(SIG_SETMASK, &running, nullptr);
    if (ready > 0) return {};
    if (m_stop.requested()) return end(OutputEnded::Why::StopRequested);
    return end(OutputEnded::Why::WriteFailed, pollError);
}

OutputResult LineOutput::idle(std::int64_t ns) {
    if (m_ended) return *m_ended;
    // No events asked for: only the reader going (POLLERR, POLLHUP) ends the wait early.
    pollfd watched{m_fd, 0, 0};
    sigset_t running;
    ::pthread_sigmask(SIG_BLOCK, &m_stop.signals, &running);
    const timespec wait = durationOf(ns);
    const int ready = m_stop.requested() ? 0 : ::ppoll(&watched, 1, &wait, &running);
    ::pthread_sigmask(SIG_SETMASK, &running, nullptr);
    if (ready == 1 && (watched.revents & (POLLERR | POLLHUP)) != 0)
        return end(OutputEnded::Why::ReaderGone);
    return {};
}

}  // namespace watch
