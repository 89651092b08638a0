// SPDX-License-Identifier: MIT
// The window process's side of the port reader: a status register that reads through it.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

#include "base/result.h"
#include "port/reader_work.h"
#include "port/status_register.h"

namespace port {

// This process's ends of the two pipes to the reader.
struct ReaderPipes {
    int requests = -1;  // written: one byte a read
    int answers = -1;   // read: one Answer a request
    // The request pipe's read end, also kept here: a request to a reader that has gone then
    // fills the pipe instead of raising SIGPIPE, and the end of the answer pipe tells.
    int requestsHeld = -1;
};

// Also the link to a reader that runs a work: the pipes carry the work's messages then, and the
// register is the work's to read.
class PortReaderClient final : public StatusRegister, public ReaderWorkLink {
  public:
    // `origin` is the register the reader holds, let go of here (for its path and its failures);
    // `reader` the reader's process id; `working`: it runs a work.
    PortReaderClient(std::unique_ptr<StatusRegister> origin, ReaderPipes pipes, pid_t reader,
                     bool working = false);
    ~PortReaderClient() override;
    PortReaderClient(const PortReaderClient&) = delete;
    PortReaderClient& operator=(const PortReaderClient&) = delete;

    std::string path() const override { return m_origin->path(); }
    RegisterRead read() override;
    // The reader's own failures (ended, silent) in its words; any other in the origin's.
    WayRefusal readRefusal(const ReadFailure& failure) const override;
    std::string describeFailure(const ReadFailure& failure) const override;
    ReadCall readCall() const override { return {}; }
    // The reader makes one call, the read, and no other: it counts no interrupts.
    PulseCounting pulseCounting() const override {
        return {std::nullopt, "the port reader process reads the status register only"};
    }
    void letGoAfterFork() override;
    ReaderWorkLink* workLink() override { return m_working ? this : nullptr; }

    // --- The link to the reader's work -----------------------------------------------------
    base::SystemResult<void> send(const void* bytes, std::size_t size) override;
    base::SystemResult<Received> receive(void* bytes, std::size_t size, int timeoutMs) override;
    void askToStop() override;
    std::string endReader() override;

  private:
    // Gives the reader up (it ended, or stays silent): every read after fails at once.
    RegisterRead stopReaderFor(ReadFailure::Kind why);
    // Closes the pipes and ends the reader, once.
    void stopReader();

    std::unique_ptr<StatusRegister> m_origin;
    ReaderPipes m_pipes;  // all -1 once the reader is stopped
    pid_t m_reader;
    bool m_working;
    std::string m_howItEnded;  // once it has: "killed by SIGSYS", "exited with status 0"
};

// Closes the three ends, where open, and marks them closed.
void closePipes(ReaderPipes& pipes);

// Ends `reader` (SIGKILL: it holds nothing that needs a goodbye) and reaps it. Says how it ended:
// "killed by SIGKILL" when this ended it, otherwise what had ended it before.
std::string endReader(pid_t reader);

// Waits up to `milliseconds` for something to read on `fd`: true when there is (or its writer
// has gone), false when the time ran out.
base::SystemResult<bool> awaitReadable(int fd, int milliseconds);

}  // namespace port
