// SPDX-License-Identifier: MIT
// The broker as an output of the writer: a batch is handed on while the broker takes records,
// and waited with while it is away or behind, as a slow reader of standard output is waited for.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "watch/line_output.h"
#include "watch/record_output.h"
#include "watch/record_publisher.h"

namespace watch {

// How long the end waits for the broker's acknowledgements after a stop request, while it is
// connected (a broker that is away is not waited for then).
inline constexpr std::int64_t kStopGraceNs = 2'000'000'000;

class PublishedOutput final : public RecordOutput {
  public:
    PublishedOutput(RecordPublisher& publisher, StopRequest stop)
        : m_publisher(publisher), m_stop(stop) {}

    // While write() waits for the broker, `work` is done every `everyNs` (the writer keeps the
    // event buffer ready for the sampler meanwhile).
    void whileWaiting(std::function<void()> work, std::int64_t everyNs) {
        m_work = std::move(work);
        m_workEveryNs = everyNs;
    }

    // The broker's records never fail to be handed on: only a stop request while it kept the
    // writer waiting ends this output.
    OutputResult write(const std::string& text) override;
    std::size_t written() const override { return m_written; }
    OutputResult idle(std::int64_t ns) override;
    std::optional<OutputEnded> ended() const override { return m_ended; }

    // At the end: waits until the broker has acknowledged every record (true), after a stop
    // request only while it is connected, and for kStopGraceNs at most.
    bool finish();
    std::uint64_t unacknowledgedChanges() const { return m_publisher.unacknowledgedChanges(); }
    bool connected() const { return m_publisher.connected(); }
    const std::string& where() const { return m_publisher.where(); }

  private:
    RecordPublisher& m_publisher;
    StopRequest m_stop;
    std::function<void()> m_work;
    std::int64_t m_workEveryNs = 15'000'000;
    std::size_t m_written = 0;
    std::optional<OutputEnded> m_ended;
};

}  // namespace watch
