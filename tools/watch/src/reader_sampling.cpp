// SPDX-License-Identifier: MIT
// The sampler run in a port reader process, its events sent to the watch as they come.
#include "watch/reader_sampling.h"

#include <sched.h>
#include <signal.h>

#include <cerrno>
#include <csignal>

#include "port/errno_text.h"
#include "watch/event_stream.h"
#include "watch/stream_sink.h"

namespace watch {
namespace {

volatile std::sig_atomic_t g_readerStop = 0;

void stopReaderSampling(int) { g_readerStop = 1; }

}  // namespace

ReaderSampling::ReaderSampling(const SamplerSettings& settings, int cpu, SamplerClock& clock,
                               const volatile std::sig_atomic_t* stopFlag)
    : m_settings(settings),
      m_cpu(cpu),
      m_clock(clock),
      m_stopFlag(stopFlag != nullptr ? stopFlag : &g_readerStop) {
    m_settings.countPulses = false;  // the filter allows the register's read and nothing more
}

std::string ReaderSampling::prepare() {
    struct sigaction action {};
    action.sa_handler = stopReaderSampling;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a sleep ends at once
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);
    if (m_cpu >= 0) {
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(static_cast<unsigned>(m_cpu), &set);
        if (::sched_setaffinity(0, sizeof set, &set) != 0)
            return "sched_setaffinity(CPU " + std::to_string(m_cpu) +
                   ") failed: " + port::describeErrno(errno);
    }
    return {};
}

void ReaderSampling::run(port::StatusRegister& reg, port::ReaderChannel& channel) {
    stream::Start start{};
    for (;;) {
        const base::SystemResult<std::size_t> got = channel.receive(&start, sizeof start);
        if (got && *got == sizeof start) break;
        // A stop before the start, the watch gone, or a message that is not a start.
        if (!got && got.failure().code == EINTR && *m_stopFlag == 0) continue;
        return;
    }
    StreamSink sink(channel);
    Sampler sampler(reg, sink, m_clock, m_settings, start.startNs, m_stopFlag);
    sampler.run();
    sink.finish({sampler.latestSampleNs(), sampler.thresholdSettled(), sampler.gapThresholdNs(),
                 sampler.usualIntervalNs()},
                sampler.figures(), sampler.openOverflow());
}

}  // namespace watch
