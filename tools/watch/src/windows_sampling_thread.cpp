// SPDX-License-Identifier: MIT
// The sampler's thread on Windows: at the priority of the thread that starts it (a new thread
// would take normal priority), on one processor when asked. The console's control handler runs
// on a thread of its own, so no signal needs keeping away from it.
#include <windows.h>

#include <string>

#include "watch/sampling_thread.h"

namespace watch {

struct SamplingThread::Handle {
    HANDLE thread = nullptr;
};

namespace {

DWORD WINAPI runSampler(void* sampler) {
    static_cast<CaptureSource*>(sampler)->run();
    return 0;
}

}  // namespace

base::Result<std::unique_ptr<SamplingThread>> SamplingThread::start(CaptureSource& sampler,
                                                                    int cpu) {
    auto handle = std::make_unique<Handle>();
    // Suspended until its priority and processor are set: its first read is already theirs.
    handle->thread = CreateThread(nullptr, 0, runSampler, &sampler, CREATE_SUSPENDED, nullptr);
    if (handle->thread == nullptr) {
        return base::failure("starting the sampling thread failed (error " +
                             std::to_string(GetLastError()) + ")");
    }
    std::string failed;
    if (SetThreadPriority(handle->thread, GetThreadPriority(GetCurrentThread())) == FALSE) {
        failed = "setting the sampling thread's priority";
    } else if (cpu >= 0 && SetThreadAffinityMask(handle->thread,
                                                 DWORD_PTR{1} << static_cast<unsigned>(cpu)) == 0) {
        failed = "keeping the sampling thread on CPU " + std::to_string(cpu);
    }
    const DWORD error = GetLastError();
    // A thread that could not be placed ends as soon as it runs: asked to before it starts, and
    // waited for by its destructor.
    if (!failed.empty()) sampler.requestStop();
    ResumeThread(handle->thread);
    auto thread = std::unique_ptr<SamplingThread>(new SamplingThread(std::move(handle)));
    if (!failed.empty()) {
        return base::failure(failed + " failed (error " + std::to_string(error) + ")");
    }
    return thread;
}

SamplingThread::SamplingThread(std::unique_ptr<Handle> handle) : m_handle(std::move(handle)) {}

SamplingThread::~SamplingThread() {
    WaitForSingleObject(m_handle->thread, INFINITE);
    CloseHandle(m_handle->thread);
}

}  // namespace watch
