// SPDX-License-Identifier: MIT
// Writing quorin-watch's lines on Windows: whole, at once, to the descriptor's own handle.
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>

#include "base/clock.h"
#include "watch/line_output.h"

namespace watch {
namespace {

// The reader of a pipe has gone: the errors Windows gives a write or a peek then.
bool readerGoneError(DWORD error) { return error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA; }

HANDLE handleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

}  // namespace

LineOutput::LineOutput(int fd, StopRequest stop) : m_fd(fd), m_stop(stop) {}

// WriteFile, not the C runtime's write: the bytes go out as they are, a record's lines ending in
// LF as on Linux, so that a record made here replays there. A write to a full pipe blocks until
// the reader takes it, as a blocking descriptor's does on Linux; Windows has no non-blocking
// pipe to wait on.
bool LineOutput::write(const std::string& text) {
    m_written = 0;
    if (m_closed || m_stuck || m_error != 0) return false;
    const HANDLE handle = handleOf(m_fd);
    if (handle == INVALID_HANDLE_VALUE) {
        m_error = EBADF;
        return false;
    }
    while (m_written < text.size()) {
        const auto piece =
            static_cast<DWORD>(std::min<std::size_t>(text.size() - m_written, 1 << 16));
        DWORD wrote = 0;
        if (WriteFile(handle, text.data() + m_written, piece, &wrote, nullptr) == FALSE) {
            const DWORD error = GetLastError();
            if (readerGoneError(error)) {
                m_closed = true;
            } else {
                m_error =
                    error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL ? ENOSPC : EIO;
            }
            return false;
        }
        m_written += wrote;
    }
    return true;
}

bool LineOutput::waitUntilWritable() { return !m_stop.requested(); }

// A stop request wakes the sleep (base::wakeSleepers); a pipe's reader gone is looked at after.
void LineOutput::idle(std::int64_t ns) {
    if (!m_stop.requested()) base::sleepTowards(base::monotonicNs() + ns);
    readerGone();
}

// A pipe's reading end gone shows on a peek at the writing end; anything else (a console, a
// file) has no reader to lose.
bool LineOutput::readerGone() {
    const HANDLE handle = handleOf(m_fd);
    if (!m_closed && handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_PIPE &&
        PeekNamedPipe(handle, nullptr, 0, nullptr, nullptr, nullptr) == FALSE &&
        readerGoneError(GetLastError())) {
        m_closed = true;
    }
    return m_closed;
}

}  // namespace watch
