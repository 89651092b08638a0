// SPDX-License-Identifier: MIT
// quorin-watch's output: batches of whole lines written to a descriptor, waiting for a reader
// that is slow, until a stop request says to wait no longer.
#pragma once

#ifndef _WIN32
#include <signal.h>
#endif

#include <csignal>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "watch/record_output.h"

namespace watch {

// A stop request: the flag that a handler of `signals` sets. A wait that must end on it unblocks
// those signals only inside the wait (ppoll), so that one that came just before it ends it too.
// On Windows the flag is set by the console's control handler, which also wakes the sleeps.
struct StopRequest {
    const volatile std::sig_atomic_t* flag = nullptr;  // null: nothing ends a wait
#ifndef _WIN32
    sigset_t signals{};
#endif

    bool requested() const { return flag != nullptr && *flag != 0; }
};
#ifndef _WIN32
StopRequest stopRequest(const volatile std::sig_atomic_t& flag, std::span<const int> signals);
#endif

// Lines written whole (a reader of a pipe never sees half a line while the rest waits), as many
// to a write as the output takes at once.
class LineOutput final : public RecordOutput {
  public:
    explicit LineOutput(int fd, StopRequest stop = {});
    ~LineOutput();
    LineOutput(const LineOutput&) = delete;
    LineOutput& operator=(const LineOutput&) = delete;

    // Writes all of `text`. While the output cannot take it (a full pipe, a descriptor set
    // O_NONBLOCK) it waits, until a stop request; once one came it does not wait at all.
    OutputResult write(const std::string& text) override;
    std::size_t written() const override { return m_written; }
    // Writes `text` where a failure has nowhere to be told: standard error's lines.
    void writeIfPossible(const std::string& text) { (void)write(text); }
    // While write() waits for the output, `work` is done every `everyNs` (the writer keeps the
    // event buffer ready for the sampler meanwhile).
    void whileWaiting(std::function<void()> work, std::int64_t everyNs) {
        m_work = std::move(work);
        m_workEveryNs = everyNs;
    }
    // Waits up to `ns` and returns early when a stop request comes or the output's reader goes
    // (POLLERR / POLLHUP on a pipe or socket, seen without writing: a pipe nobody reads ends the
    // watch although nothing changes).
    OutputResult idle(std::int64_t ns) override;
    std::optional<OutputEnded> ended() const override { return m_ended; }

  private:
    OutputResult waitUntilWritable();
    // Ends the output for `why`: this write fails, and every one after it.
    OutputResult end(OutputEnded::Why why, int code = 0);

    int m_fd;
    StopRequest m_stop;
    bool m_regularFile = false;  // takes any write whole, at once
    std::size_t m_written = 0;
    std::function<void()> m_work;
    std::int64_t m_workEveryNs = 0;
    std::optional<OutputEnded> m_ended;
#ifdef _WIN32
    // Windows' writes to a pipe or a console block until the reader takes them, and cannot be
    // polled for room first: a thread of the output's own makes them, while write() waits on it.
    class WriteThread;
    std::shared_ptr<WriteThread> m_thread;
#endif
};

}  // namespace watch
