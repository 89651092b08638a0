// SPDX-License-Identifier: MIT
// The sampler's thread on Linux: a pthread with every signal blocked, pinned when asked.
#include "watch/sampling_thread.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <atomic>
#include <cstring>

#include "port/errno_text.h"

namespace watch {

struct SamplingThread::Handle {
    pthread_t thread{};
    CaptureSource* sampler = nullptr;
    std::atomic<bool> tableOwn{false};  // the thread has its descriptor table
};

namespace {

void* runSampler(void* started) {
    auto& handle = *static_cast<SamplingThread::Handle*>(started);
    // A descriptor table of the thread's own: the kernel then takes a descriptor for each read
    // without counting a reference on it, as it does in a process of one thread (a shared table
    // cost fast mode about 4 % of its reads). The table is a copy; no descriptor is opened here.
    ::unshare(CLONE_FILES);
    CaptureSource& sampler = *handle.sampler;
    handle.tableOwn.store(true);
    handle.tableOwn.notify_one();
    sampler.run();
    return nullptr;
}

}  // namespace

base::Result<std::unique_ptr<SamplingThread>> SamplingThread::start(CaptureSource& sampler,
                                                                    int cpu) {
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
    handle->sampler = &sampler;
    const int failed = ::pthread_create(&handle->thread, &attributes, runSampler, handle.get());
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    ::pthread_attr_destroy(&attributes);
    if (failed != 0) {
        return base::failure("starting the sampling thread failed: " + port::describeErrno(failed),
                             failed);
    }
    // Its table is the process's as it is now: what this thread opens after is not in it.
    handle->tableOwn.wait(false);
    return std::unique_ptr<SamplingThread>(new SamplingThread(std::move(handle)));
}

SamplingThread::SamplingThread(std::unique_ptr<Handle> handle) : m_handle(std::move(handle)) {}

SamplingThread::~SamplingThread() { ::pthread_join(m_handle->thread, nullptr); }

}  // namespace watch
