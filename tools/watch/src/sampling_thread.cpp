// SPDX-License-Identifier: MIT
// The sampler's thread on Linux: a pthread with every signal blocked, pinned when asked.
#include "watch/sampling_thread.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <cstring>

#include "port/errno_text.h"

namespace watch {

struct SamplingThread::Handle {
    pthread_t thread{};
};

namespace {

void* runSampler(void* sampler) {
    static_cast<Sampler*>(sampler)->run();
    return nullptr;
}

}  // namespace

base::Result<std::unique_ptr<SamplingThread>> SamplingThread::start(Sampler& sampler, int cpu) {
    pthread_attr_t attributes;
    ::pthread_attr_init(&attributes);
    if (cpu >= 0) {
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(static_cast<unsigned>(cpu), &set);
        ::pthread_attr_setaffinity_np(&attributes, sizeof set, &set);
    }
    // A signal meant to stop the watch goes to the writer's thread, whose waits it must end; the
    // new thread takes the mask it is created with, so every signal is blocked around that.
    sigset_t all;
    sigset_t before;
    ::sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, &before);
    auto handle = std::make_unique<Handle>();
    const int failed = ::pthread_create(&handle->thread, &attributes, runSampler, &sampler);
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    ::pthread_attr_destroy(&attributes);
    if (failed != 0) {
        return base::failure("starting the sampling thread failed: " + port::describeErrno(failed),
                             failed);
    }
    return std::unique_ptr<SamplingThread>(new SamplingThread(std::move(handle)));
}

SamplingThread::SamplingThread(std::unique_ptr<Handle> handle) : m_handle(std::move(handle)) {}

SamplingThread::~SamplingThread() { ::pthread_join(m_handle->thread, nullptr); }

}  // namespace watch
