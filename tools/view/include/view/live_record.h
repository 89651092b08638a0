// SPDX-License-Identifier: MIT
// The record as it is read on a thread of its own, from a file that may still grow or from a
// pipe, into a store that the drawing reads under the same lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "view/event_store.h"
#include "view/screen.h"

namespace view {

class LiveRecord {
  public:
    // Reads `fd` (which it then owns) until its end, a malformed line or stop(); a regular file is
    // watched for what is appended after its end, as a record still being written grows.
    LiveRecord(int fd, bool regularFile, std::string name, std::size_t historyBytes);
    ~LiveRecord();
    LiveRecord(const LiveRecord&) = delete;
    LiveRecord& operator=(const LiveRecord&) = delete;

    void stop();

    // Holds the lock while `use` reads the store and the source's status.
    template <typename Use>
    void read(Use use) {
        std::lock_guard lock(m_mutex);
        use(m_store, m_status);
    }
    // Changes every time something new was stored, so that a drawing is made only then.
    std::uint64_t generation() const { return m_generation.load(std::memory_order_acquire); }
    // The newest time the record stands for at the monotonic time `nowNs`: while a pipe is still
    // open, its last time plus the time since its last bytes came (the lines hold their state
    // until the next change is written); otherwise its last time.
    std::int64_t newestNs(std::int64_t nowNs);

  private:
    void run();

    int m_fd;
    bool m_regularFile;
    std::mutex m_mutex;
    EventStore m_store;
    SourceStatus m_status;
    std::int64_t m_lastArrivalNs = 0;  // monotonic, of the bytes that brought the last event
    std::atomic<std::uint64_t> m_generation{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

}  // namespace view
