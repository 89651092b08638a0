// SPDX-License-Identifier: MIT
// The sampler's thread on Windows: a thread of the C++ library (the console's control handler
// runs on a thread of its own, so no signal needs keeping away from it), at normal priority.
#include <thread>

#include "watch/sampling_thread.h"

namespace watch {

struct SamplingThread::Handle {
    std::thread thread;
};

base::Result<std::unique_ptr<SamplingThread>> SamplingThread::start(Sampler& sampler, int) {
    auto handle = std::make_unique<Handle>();
    handle->thread = std::thread([&sampler] { sampler.run(); });
    return std::unique_ptr<SamplingThread>(new SamplingThread(std::move(handle)));
}

SamplingThread::SamplingThread(std::unique_ptr<Handle> handle) : m_handle(std::move(handle)) {}

SamplingThread::~SamplingThread() { m_handle->thread.join(); }

}  // namespace watch
