// SPDX-License-Identifier: MIT
// Writing quorin-watch's lines on Windows: whole, in batches, through a thread of the output's
// own that makes the blocking writes, so that a reader that stops reading holds up neither the
// writer's work nor a stop request.
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <string>

#include "base/clock.h"
#include "line_pieces.h"
#include "watch/line_output.h"

namespace watch {
namespace {

// A piece for a pipe or a console, at most: under Wine a pipe is Linux's, which takes a write of
// up to 4096 bytes whole or waits without taking any of it, so a piece given up on was not
// written at all. (A Windows pipe's write, cancelled, says how much of it went.)
constexpr std::size_t kPieceBytes = 4096;

// How often a write that waits looks at the stop request when it has no work to do meanwhile.
constexpr std::int64_t kStopLookNs = 15'000'000;
// After a stop request, how long a write may still take before it is given up: an output that
// takes what it is given (the summary, to a reader that keeps up) is not cut short, and one that
// does not take it is not waited for.
constexpr std::int64_t kGraceNs = 100'000'000;
// How long a cancelled write may take to return. A write to a Linux pipe under Wine cannot be
// cancelled: it is left to its thread, which waits in it until the process ends.
constexpr DWORD kCancelWaitMs = 100;

// The reader of a pipe has gone: the errors Windows gives a write or a peek then.
bool readerGoneError(DWORD error) { return error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA; }

HANDLE handleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

// A pipe's reading end gone shows on a peek at the writing end; anything else (a console, a
// file) has no reader to lose.
bool pipeReaderGone(HANDLE handle) {
    return handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_PIPE &&
           PeekNamedPipe(handle, nullptr, 0, nullptr, nullptr, nullptr) == FALSE &&
           readerGoneError(GetLastError());
}

DWORD millisecondsOf(std::int64_t ns) {
    return static_cast<DWORD>(std::max<std::int64_t>(1, (ns + 999'999) / 1'000'000));
}

}  // namespace

// One piece at a time: given one, the thread writes it and says when it is done. What the thread
// uses is shared with it, so that a write left to it finds everything still there however long
// it waits, and the thread ends once the output is gone and its write has returned.
class LineOutput::WriteThread {
  public:
    struct Result {
        bool ok = false;
        DWORD wrote = 0;
        DWORD error = 0;
    };

    static std::shared_ptr<WriteThread> start(HANDLE output) {
        auto made = std::shared_ptr<WriteThread>(new WriteThread(output));
        if (made->m_requested == nullptr || made->m_done == nullptr) return nullptr;
        auto* own = new std::shared_ptr<WriteThread>(made);
        made->m_thread = CreateThread(nullptr, 0, run, own, 0, nullptr);
        if (made->m_thread == nullptr) {
            delete own;
            return nullptr;
        }
        return made;
    }
    ~WriteThread() {
        for (const HANDLE handle : {m_requested, m_done, m_thread}) {
            if (handle != nullptr) CloseHandle(handle);
        }
    }
    WriteThread(const WriteThread&) = delete;
    WriteThread& operator=(const WriteThread&) = delete;

    // WriteFile, not the C runtime's write: the bytes go out as they are, a record's lines
    // ending in LF as on Linux, so that a record made here replays there.
    void give(const char* data, std::size_t length) {
        m_piece.assign(data, length);
        m_busy = true;
        SetEvent(m_requested);
    }
    HANDLE done() const { return m_done; }
    HANDLE thread() const { return m_thread; }
    bool busy() const { return m_busy; }
    // Once done() was signalled.
    Result taken() {
        m_busy = false;
        return m_result;
    }
    // The thread ends when it waits for the next piece; at once if it waits now.
    void end() {
        m_ending.store(true);
        SetEvent(m_requested);
        if (!m_busy) WaitForSingleObject(m_thread, INFINITE);
    }

  private:
    explicit WriteThread(HANDLE output)
        : m_output(output),
          m_requested(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
          m_done(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

    static DWORD WINAPI run(void* own) {
        const std::shared_ptr<WriteThread> self = *static_cast<std::shared_ptr<WriteThread>*>(own);
        delete static_cast<std::shared_ptr<WriteThread>*>(own);
        while (WaitForSingleObject(self->m_requested, INFINITE) == WAIT_OBJECT_0 &&
               !self->m_ending.load()) {
            Result result;
            result.ok = WriteFile(self->m_output, self->m_piece.data(),
                                  static_cast<DWORD>(self->m_piece.size()), &result.wrote,
                                  nullptr) != FALSE;
            if (!result.ok) result.error = GetLastError();
            self->m_result = result;
            SetEvent(self->m_done);
        }
        return 0;
    }

    HANDLE m_output;
    HANDLE m_requested;  // a piece is there, or the thread is to end
    HANDLE m_done;       // the piece's write returned: m_result says how
    HANDLE m_thread = nullptr;
    std::string m_piece;
    Result m_result;
    bool m_busy = false;  // given a piece whose result was not taken: the writer's alone
    std::atomic<bool> m_ending{false};
};

LineOutput::LineOutput(int fd, StopRequest stop) : m_fd(fd), m_stop(stop) {
    const HANDLE handle = handleOf(fd);
    if (handle == INVALID_HANDLE_VALUE) return;
    // A file takes any write whole, at once; a pipe and a console take pieces.
    m_regularFile = GetFileType(handle) == FILE_TYPE_DISK;
    m_thread = WriteThread::start(handle);
}

LineOutput::~LineOutput() {
    if (m_thread) m_thread->end();
}

OutputResult LineOutput::end(OutputEnded::Why why, int code) {
    m_ended = OutputEnded{why, code};
    return *m_ended;
}

OutputResult LineOutput::write(const std::string& text) {
    m_written = 0;
    if (m_ended) return *m_ended;
    if (!m_thread) {
        return end(OutputEnded::Why::WriteFailed,
                   handleOf(m_fd) == INVALID_HANDLE_VALUE ? EBADF : EAGAIN);
    }
    while (m_written < text.size()) {
        m_thread->give(text.data() + m_written,
                       pieceLength(text, m_written, m_regularFile ? text.size() : kPieceBytes));
        QUORIN_TRY(waitUntilWritable());
        const WriteThread::Result result = m_thread->taken();
        m_written += result.wrote;
        if (result.ok) continue;
        if (readerGoneError(result.error)) return end(OutputEnded::Why::ReaderGone);
        // Cancelled: by a stop request, or from outside.
        if (result.error == ERROR_OPERATION_ABORTED) return end(OutputEnded::Why::StopRequested);
        return end(OutputEnded::Why::WriteFailed,
                   result.error == ERROR_DISK_FULL || result.error == ERROR_HANDLE_DISK_FULL
                       ? ENOSPC
                       : EIO);
    }
    return {};
}

// Waits for the write thread's piece, doing the work meanwhile. After a stop request the piece
// has its grace, then its write is cancelled; one that does not return even then is left to its
// thread. Given up on, it fails with the stop request; written() counts what it took.
OutputResult LineOutput::waitUntilWritable() {
    const std::int64_t every = m_work ? m_workEveryNs : kStopLookNs;
    std::int64_t stopSeenNs = -1;
    for (;;) {
        std::int64_t wait = every;
        if (stopSeenNs < 0 && m_stop.requested()) stopSeenNs = base::monotonicNs();
        if (stopSeenNs >= 0) {
            const std::int64_t left = stopSeenNs + kGraceNs - base::monotonicNs();
            if (left <= 0) break;
            wait = std::min(wait, left);
        }
        if (WaitForSingleObject(m_thread->done(), millisecondsOf(wait)) == WAIT_OBJECT_0) {
            return {};
        }
        if (m_work) m_work();
    }
    CancelSynchronousIo(m_thread->thread());
    if (WaitForSingleObject(m_thread->done(), kCancelWaitMs) == WAIT_OBJECT_0) {
        m_written += m_thread->taken().wrote;  // what went before the cancel, or all of it
    }
    return end(OutputEnded::Why::StopRequested);
}

// A stop request wakes the sleep (base::wakeSleepers); a pipe's reader gone is looked at after.
OutputResult LineOutput::idle(std::int64_t ns) {
    if (m_ended) return *m_ended;
    if (!m_stop.requested()) base::sleepTowards(base::monotonicNs() + ns);
    if (pipeReaderGone(handleOf(m_fd))) return end(OutputEnded::Why::ReaderGone);
    return {};
}

}  // namespace watch
