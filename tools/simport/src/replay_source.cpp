// SPDX-License-Identifier: MIT
// Reading a record to replay in pieces, once to check it and once to replay it, or once for both.
#include "replay_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "stop_signals.h"

namespace simport {

base::Result<std::unique_ptr<ReplaySource>> ReplaySource::open(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0) {
        const int error = errno;
        if (fd >= 0) ::close(fd);
        return base::failure(path + ": cannot open the record: " + std::strerror(error), error);
    }
    if (S_ISDIR(info.st_mode)) {
        // Said now: a pipe's reading starts only once the port file is open.
        ::close(fd);
        return base::failure(path + ": cannot read the record: it is a directory", EISDIR);
    }
    return std::unique_ptr<ReplaySource>(new ReplaySource(path, fd, S_ISREG(info.st_mode)));
}

ReplaySource::~ReplaySource() { ::close(m_fd); }

base::Result<void> ReplaySource::check() {
    std::size_t steps = 0;
    std::uint64_t bytes = 0;
    const Read read = readThrough(
        [&steps](const ReplayStep&) {
            ++steps;
            return true;
        },
        bytes);
    if (!read) return read.failure();
    // Stopped by a signal: nothing was checked through, and nothing is to be replayed.
    if (*read != Outcome::Done) return base::failure(m_path + ": the check was stopped");
    m_checkedSteps = steps;
    if (m_rereadable) m_checkedBytes = bytes;
    return {};
}

ReplaySource::Read ReplaySource::replay(const ReplayRecordReader::StepSink& onStep) {
    if (m_checkedBytes && ::lseek(m_fd, 0, SEEK_SET) != 0) {
        const int error = errno;
        return base::failure(m_path + ": cannot read the record again: " + std::strerror(error),
                             error);
    }
    std::uint64_t bytes = 0;
    return readThrough(onStep, bytes);
}

ReplaySource::Read ReplaySource::readThrough(const ReplayRecordReader::StepSink& onStep,
                                             std::uint64_t& total) {
    ReplayRecordReader reader(m_path);
    // The reader's failure as it is; a stop by the sink is this reading's stop.
    const auto readerOutcome = [](ReadResult read) -> Read {
        if (!read) return std::move(read).failure();
        return Outcome::Stopped;
    };
    char piece[64 * 1024];
    total = 0;
    for (;;) {
        std::size_t want = sizeof piece;
        if (m_checkedBytes)
            want = static_cast<std::size_t>(std::min<std::uint64_t>(want, *m_checkedBytes - total));
        if (want == 0) break;
        const ssize_t got = ::read(m_fd, piece, want);
        if (got < 0 && errno == EINTR) {
            if (stopRequested()) return Outcome::Stopped;
            continue;
        }
        if (got < 0) {
            const int error = errno;
            return base::failure(m_path + ": cannot read the record: " + std::strerror(error),
                                 error);
        }
        if (got == 0) {
            if (!m_checkedBytes) break;
            return base::failure(m_path +
                                 ": the record was cut short after it was checked, at byte " +
                                 std::to_string(total));
        }
        total += static_cast<std::uint64_t>(got);
        ReadResult read = reader.feed({piece, static_cast<std::size_t>(got)}, onStep);
        if (!goesOn(read)) return readerOutcome(std::move(read));
    }
    if (ReadResult read = reader.finish(onStep); !goesOn(read))
        return readerOutcome(std::move(read));
    return Outcome::Done;
}

}  // namespace simport
