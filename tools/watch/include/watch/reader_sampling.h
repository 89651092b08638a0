// SPDX-License-Identifier: MIT
// quorin-watch's sampling in the port reader process of a privileged start: the sampler itself,
// next to the port, its events streamed to the watch through the reader's pipe (Linux).
#pragma once

#include <csignal>
#include <string>

#include "port/reader_work.h"
#include "watch/sampler.h"

namespace watch {

class ReaderSampling final : public port::ReaderWork {
  public:
    // `settings` as for a sampler in the watch itself, but that the reader counts no pulses;
    // `cpu`: the CPU the reader runs on, or -1 for any. A test gives a clock of its own, and a
    // stop flag in place of the one prepare()'s signal handlers raise.
    ReaderSampling(const SamplerSettings& settings, int cpu, SamplerClock& clock = systemClock(),
                   const volatile std::sig_atomic_t* stopFlag = nullptr);

    // Before the filter: SIGINT, SIGTERM and SIGHUP (the watch's stop signals, and the link's
    // askToStop) become the sampler's stop, and the reader is pinned to its CPU.
    std::string prepare() override;
    // Waits for the watch's start, samples until a limit or a stop, then sends the figures.
    void run(port::StatusRegister& reg, port::ReaderChannel& channel) override;

  private:
    SamplerSettings m_settings;
    int m_cpu;
    SamplerClock& m_clock;
    const volatile std::sig_atomic_t* m_stopFlag;
};

}  // namespace watch
