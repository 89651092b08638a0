// SPDX-License-Identifier: MIT
// The record a replay reads. A regular file is read through once to check every line before
// anything is written, then again as it is replayed; a pipe or FIFO can be read only once, so its
// lines are checked as they are replayed. Either way only a piece and one line are held at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/result.h"
#include "simport/replay_record.h"

namespace simport {

class ReplaySource {
  public:
    // How a read through the record ended; a malformed line, or a record that could not be
    // read, is its failure instead.
    enum class Outcome {
        Done,     // every step went to the sink
        Stopped,  // the sink or a stop signal ended it
    };
    using Read = base::Result<Outcome>;

    static base::Result<std::unique_ptr<ReplaySource>> open(const std::string& path);
    ~ReplaySource();
    ReplaySource(const ReplaySource&) = delete;
    ReplaySource& operator=(const ReplaySource&) = delete;

    // A regular file, which can be read twice.
    bool rereadable() const { return m_rereadable; }

    // Reads the whole record, checking every line and writing nothing; the record's steps are
    // counted then. A checked file is replayed as far as the check read, and no further: a record
    // still being written meanwhile (quorin-watch | tee) is replayed as it was checked.
    base::Result<void> check();
    std::optional<std::size_t> checkedSteps() const { return m_checkedSteps; }

    // Reads the record from its start, each step to `onStep` as soon as its line is read.
    Read replay(const ReplayRecordReader::StepSink& onStep);

  private:
    ReplaySource(std::string path, int fd, bool rereadable)
        : m_path(std::move(path)), m_fd(fd), m_rereadable(rereadable) {}
    // From the current offset to the end, or as far as the check read; `total`: the bytes read.
    Read readThrough(const ReplayRecordReader::StepSink& onStep, std::uint64_t& total);

    std::string m_path;
    int m_fd;
    bool m_rereadable;
    std::optional<std::uint64_t> m_checkedBytes;
    std::optional<std::size_t> m_checkedSteps;
};

}  // namespace simport
