// SPDX-License-Identifier: MIT
// The sampler's sink in a port reader process: its events held in a batch and sent on through the
// reader's answer pipe to the watch, never waiting for the pipe.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "port/reader_work.h"
#include "watch/capture_source.h"
#include "watch/event_sink.h"
#include "watch/event_stream.h"

namespace watch {

// While the pipe and the batch are both full the sink is full, and the sampler counts what it
// drops as it does for a full buffer. Nothing here allocates or makes a call but the channel's
// and the clock's: it runs under the reader's filter.
class StreamSink final : public EventSink {
  public:
    explicit StreamSink(port::ReaderChannel& channel) : m_channel(channel) {}

    bool push(const CaptureEvent& event) override;
    bool roomForTwo() const override;
    // Sends what it holds, with where the sampling stands: at once when it holds events or the
    // threshold has just settled, else once every kLookEveryNs of samples.
    void look(const SamplerProgress& progress) override;
    // The last messages, sent whatever it takes: the events held, where the sampling stands, and
    // its figures (with the overflow still open at the end). It waits while the pipe is full.
    void finish(const SamplerProgress& progress, const SamplerFigures& figures,
                const std::optional<CaptureEvent>& openOverflow);

  private:
    static constexpr std::size_t kHeldBytes = sizeof(stream::Header) + stream::kLongestPayload;
    static constexpr std::size_t kNone = ~std::size_t{0};

    bool fits(std::size_t bytes) const { return m_used + bytes <= kHeldBytes; }
    // The room an event takes: with the header of a new Events message when none is open.
    std::size_t eventBytes(std::size_t events) const;
    void append(stream::Kind kind, const void* payload, std::uint32_t bytes);
    // Appends a message once it fits, sending and waiting for the pipe until it does.
    void appendWaiting(stream::Kind kind, const void* payload, std::uint32_t bytes);
    // Sends what the pipe takes of what is held. The open Events message is closed: its header
    // may be on its way.
    void send();

    port::ReaderChannel& m_channel;
    std::array<std::byte, kHeldBytes> m_held;
    std::size_t m_used = 0;
    std::size_t m_eventsAt = kNone;  // where the open Events message's header is held
    std::int64_t m_toldNs = 0;       // the latest sample's time last told
    bool m_toldSettled = false;
    bool m_failed = false;  // the pipe failed: the watch has gone, nothing more is sent
};

}  // namespace watch
