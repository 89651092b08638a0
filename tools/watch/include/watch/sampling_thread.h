// SPDX-License-Identifier: MIT
// The sampler's own thread: started with every signal blocked (the writer's thread takes the
// stop requests), pinned to one CPU when asked; each platform's own file. On Linux it reads
// through a descriptor table of its own, a copy of the process's when start() returns (the kernel
// then counts no reference a read, as in a process of one thread): a descriptor open by then stays
// open in that copy until the thread ends, whatever the other thread closes.
#pragma once

#include <memory>

#include "base/result.h"
#include "watch/capture_source.h"

namespace watch {

class SamplingThread {
  public:
    // Runs `sampling.run()` on a new thread, on CPU `cpu` when it is 0 or more. The thread takes
    // the caller's scheduling policy (see watch/realtime.h). The failure names the call.
    static base::Result<std::unique_ptr<SamplingThread>> start(CaptureSource& sampling, int cpu);
    // Waits for the sampling to end: ask it to first (requestStop), or let a limit end it.
    ~SamplingThread();
    SamplingThread(const SamplingThread&) = delete;
    SamplingThread& operator=(const SamplingThread&) = delete;

    struct Handle;

  private:
    explicit SamplingThread(std::unique_ptr<Handle> handle);
    std::unique_ptr<Handle> m_handle;
};

}  // namespace watch
