// SPDX-License-Identifier: MIT
// Handing the writer's batches to the broker, and waiting for it.
#include "watch/published_output.h"

#include "base/clock.h"

namespace watch {

OutputResult PublishedOutput::write(const std::string& text) {
    m_written = 0;
    if (m_ended) return *m_ended;
    while (!m_publisher.ready()) {
        if (m_stop.requested()) {
            m_ended = OutputEnded{OutputEnded::Why::StopRequested};
            return *m_ended;
        }
        if (m_work) m_work();
        m_publisher.waitReady(m_workEveryNs);
    }
    m_publisher.publish(text);
    m_written = text.size();
    return {};
}

OutputResult PublishedOutput::idle(std::int64_t ns) {
    base::sleepUntil(base::monotonicNs() + ns, [this] { return m_stop.requested(); });
    return {};
}

bool PublishedOutput::finish() {
    std::int64_t stoppedAtNs = 0;
    return m_publisher.flush([&] {
        if (!m_stop.requested()) return false;
        if (!m_publisher.connected()) return true;
        const std::int64_t now = base::monotonicNs();
        if (stoppedAtNs == 0) stoppedAtNs = now;
        return now - stoppedAtNs >= kStopGraceNs;
    });
}

}  // namespace watch
