// SPDX-License-Identifier: MIT
// Reading the record on its own thread.
#include "view/live_record.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "base/clock.h"
#include "view/record_intake.h"

namespace view {
namespace {

// Events gathered between two takings of the lock, so that the drawing waits for a batch at most.
class Batch : public RecordEventSink {
  public:
    void take(const RecordEvent& event) override { events.push_back(event); }
    std::vector<RecordEvent> events;
};

constexpr std::size_t kReadSize = 256 * 1024;
// How often a stop is noticed while the input has nothing, and a file's end looked past.
constexpr int kPollMs = 100;

}  // namespace

LiveRecord::LiveRecord(int fd, bool regularFile, std::string name, std::size_t historyBytes)
    : m_fd(fd), m_regularFile(regularFile), m_store(historyBytes) {
    m_status.name = std::move(name);
    m_thread = std::thread([this] { run(); });
}

LiveRecord::~LiveRecord() {
    stop();
    if (m_thread.joinable()) m_thread.join();
    ::close(m_fd);
}

void LiveRecord::stop() { m_stop.store(true, std::memory_order_release); }

std::int64_t LiveRecord::newestNs(std::int64_t nowNs) {
    std::lock_guard lock(m_mutex);
    const std::int64_t last = m_store.lastNs().value_or(0);
    if (m_regularFile || m_status.ended || m_store.empty()) return last;
    return last + std::max<std::int64_t>(nowNs - m_lastArrivalNs, 0);
}

void LiveRecord::run() {
    Batch batch;
    RecordIntake intake(m_status.name, batch);
    std::vector<char> buffer(kReadSize);
    bool reading = true;
    const auto store = [&](std::uint64_t bytes, bool ended, const std::string& error) {
        {
            std::lock_guard lock(m_mutex);
            for (const RecordEvent& event : batch.events) m_store.take(event);
            if (!batch.events.empty()) m_lastArrivalNs = base::monotonicNs();
            m_status.bytes += bytes;
            if (bytes > 0) m_status.caughtUp = false;
            m_status.ended = ended;
            m_status.error = error;
        }
        batch.events.clear();
        m_generation.fetch_add(1, std::memory_order_acq_rel);
    };
    while (reading && !m_stop.load(std::memory_order_acquire)) {
        pollfd ready{m_fd, POLLIN, 0};
        const int polled = ::poll(&ready, 1, kPollMs);
        if (polled < 0 && errno != EINTR) {
            store(0, true, m_status.name + ": " + std::strerror(errno));
            return;
        }
        if (polled <= 0) continue;
        const ssize_t got = ::read(m_fd, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            store(0, true, m_status.name + ": " + std::strerror(errno));
            return;
        }
        if (got == 0) {
            if (m_regularFile) {
                // The end of what was written so far: look again later, as a record that is
                // still being written grows.
                if (!m_status.caughtUp) {
                    std::lock_guard lock(m_mutex);
                    m_status.caughtUp = true;
                    m_generation.fetch_add(1, std::memory_order_acq_rel);
                }
                ::usleep(kPollMs * 1000);
                continue;
            }
            const base::Result<void> finished = intake.finish();
            store(0, true, finished ? std::string{} : finished.failure().words);
            return;
        }
        const base::Result<void> fed = intake.feed({buffer.data(), static_cast<std::size_t>(got)});
        reading = fed.ok();
        store(static_cast<std::uint64_t>(got), !reading,
              reading ? std::string{} : fed.failure().words);
    }
}

}  // namespace view
