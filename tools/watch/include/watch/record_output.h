// SPDX-License-Identifier: MIT
// Where the writer's batches of record lines go: standard output (LineOutput), or the broker
// (PublishedOutput). Each may keep the writer waiting; the events wait in the buffer meanwhile.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/result.h"

namespace watch {

// Why an output takes no more: its reader went away, a stop request came while it kept the writer
// waiting, or a write failed otherwise (with its errno).
struct OutputEnded {
    enum class Why { ReaderGone, StopRequested, WriteFailed };
    Why why = Why::WriteFailed;
    int code = 0;  // WriteFailed: the errno
};
using OutputResult = base::Result<void, OutputEnded>;

class RecordOutput {
  public:
    virtual ~RecordOutput() = default;

    // Writes all of `text`, waiting while the output cannot take it, until a stop request; once
    // one came it does not wait at all. The failure says why the text was not all taken,
    // written() how much of it was; from then on the output has ended() and every write answers
    // the same at once.
    virtual OutputResult write(const std::string& text) = 0;
    virtual std::size_t written() const = 0;
    // Waits up to `ns`, and returns early when a stop request comes or, as its failure, when the
    // output's reader goes.
    virtual OutputResult idle(std::int64_t ns) = 0;
    // What ended the output, once something has.
    virtual std::optional<OutputEnded> ended() const = 0;
};

}  // namespace watch
