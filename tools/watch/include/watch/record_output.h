// SPDX-License-Identifier: MIT
// Where the writer's batches of record lines go: standard output (LineOutput), or the broker
// (PublishedOutput). Each may keep the writer waiting; the events wait in the buffer meanwhile.
#pragma once

#include <cstdint>
#include <string>

namespace watch {

class RecordOutput {
  public:
    virtual ~RecordOutput() = default;

    // Writes all of `text`, waiting while the output cannot take it, until a stop request; once
    // one came it does not wait at all. False when the text was not all taken: closed(), stuck()
    // or error() says why, written() how much of it was.
    virtual bool write(const std::string& text) = 0;
    virtual std::size_t written() const = 0;
    // Waits up to `ns`, and returns early when a stop request comes or the output's reader goes
    // (closed() then says so).
    virtual void idle(std::int64_t ns) = 0;
    virtual bool closed() const = 0;
    // A stop request came while the output could not take a line: nothing more is written.
    virtual bool stuck() const = 0;
    virtual int error() const = 0;
};

}  // namespace watch
