// SPDX-License-Identifier: MIT
// Work a port reader process can be given in place of answering one read a request (a program's
// own sampling loop, say), and each side's hold on the pipes between the reader and its starter.
#pragma once

#include <cstddef>
#include <string>

#include "base/result.h"
#include "port/status_register.h"

namespace port {

// The reader's ends of its two pipes, as its work uses them under the reader's filter.
class ReaderChannel {
  public:
    virtual ~ReaderChannel() = default;
    // Waits for what the starting process sends and reads it: at most `size` bytes, 0 once that
    // process has closed its end. A signal ends the wait with EINTR.
    virtual base::SystemResult<std::size_t> receive(void* bytes, std::size_t size) = 0;
    // As much of `bytes` as the answer pipe takes now, without waiting: all of them, some, or
    // none (0) while the pipe is full.
    virtual base::SystemResult<std::size_t> sendSome(const void* bytes, std::size_t size) = 0;
};

class ReaderWork {
  public:
    virtual ~ReaderWork() = default;
    // In the reader, once its privileges are dropped and before its filter is in, so that it may
    // make calls the filter would refuse (signal handlers, the CPU it runs on). A failure's words
    // end the reader before it is ready, and the opening is refused with them.
    virtual std::string prepare() { return {}; }
    // Under the filter, which allows, besides the channel's calls and the register's one read
    // call, only the monotonic clock (its reading and an absolute sleep on it), returning from a
    // signal handler and the end of the process. The reader ends with status 0 when it returns.
    virtual void run(StatusRegister& reg, ReaderChannel& channel) = 0;
};

// The starting process's side of a reader that runs a work.
class ReaderWorkLink {
  public:
    virtual ~ReaderWorkLink() = default;
    // One message to the work, at most PIPE_BUF bytes so that it arrives whole.
    virtual base::SystemResult<void> send(const void* bytes, std::size_t size) = 0;
    struct Received {
        std::size_t bytes = 0;  // 0: nothing came within the time
        bool ended = false;     // the reader's end is closed: it has ended, or is ending
    };
    // Waits up to `timeoutMs` for the work's messages and reads what came, at most `size` bytes.
    virtual base::SystemResult<Received> receive(void* bytes, std::size_t size, int timeoutMs) = 0;
    // Asks the work to end: SIGTERM, which a work's prepare() turns into its own stop.
    virtual void askToStop() = 0;
    // Ends the reader where it has not ended and reaps it (once); says how it ended in one line
    // that names the port's path: "/dev/port: the port reader process (pid 7) has ended (killed
    // by SIGKILL)".
    virtual std::string endReader() = 0;
};

}  // namespace port
