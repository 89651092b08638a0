// SPDX-License-Identifier: MIT
// The sampling a port reader process does, as the writer sees it: its stream of events read from
// the reader's pipe into this process's buffer, and its figures when it has finished.
#pragma once

#include <atomic>
#include <csignal>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "port/reader_work.h"
#include "watch/capture_source.h"
#include "watch/event_buffer.h"
#include "watch/event_stream.h"
#include "watch/overflow_store.h"

namespace watch {

class ReaderCapture final : public CaptureSource {
  public:
    // The events' times count from `startNs` on the monotonic clock; `periodNs` is the
    // sampler's, by which the reader is taken for gone when it stays silent. `stopFlag` (a signal
    // handler's) asks the reader to stop as requestStop() does.
    ReaderCapture(port::ReaderWorkLink& link, EventBuffer& buffer, std::int64_t startNs,
                  std::int64_t periodNs, const volatile std::sig_atomic_t* stopFlag = nullptr);

    // On the sampling thread: starts the reader's sampling, and stores what it sends (counting,
    // as the sampler does, what a full buffer makes it drop) until it has finished, or ended.
    void run() override;

  private:
    // Takes the whole messages received; false when one makes no sense.
    bool takeMessages();
    void takeEvents(const std::byte* payload, std::uint32_t bytes);
    void takeProgress(const stream::Progress& progress);
    void takeFinished(const stream::Finished& finished);
    // The reader ended before it finished: `why` is added to the line that says how.
    void lose(const std::string& why);

    port::ReaderWorkLink& m_link;
    OverflowStore m_store;
    std::int64_t m_startNs;
    std::int64_t m_silentAfterNs;
    std::unique_ptr<std::byte[]> m_received;
    std::size_t m_held = 0;  // bytes received and not taken yet
    std::uint8_t m_lastValue = 0;
    bool m_done = false;
};

}  // namespace watch
