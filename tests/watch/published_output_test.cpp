// SPDX-License-Identifier: MIT
// The broker as the writer's second output, on a publisher of the test's own: while it is away
// the writer takes no more events from the buffer (they wait there, as for a slow reader), then
// it gets the record in JSON Lines, line for line standard output's; a stop while it is away lets
// standard output's record finish and counts the changes the broker did not get.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "engine_run.h"
#include "record_text.h"
#include "watch/published_output.h"

namespace {

using watch::testing::FakeClock;
using watch::testing::RecordFile;
using watch::testing::ScriptedRegister;

// Away for the first `awayFor` looks at it, then ready; what it was given, and how far the
// writer had read the buffer each time it looked.
class FakePublisher final : public watch::RecordPublisher {
  public:
    FakePublisher(const watch::EventBuffer& buffer, int awayFor)
        : m_buffer(buffer), m_awayFor(awayFor) {}
    bool ready() const override { return m_looks >= m_awayFor; }
    bool connected() const override { return ready(); }
    bool waitReady(std::int64_t) override {
        ++m_looks;
        readWhileAway.push_back(m_buffer.nextToRead());
        if (onWait) onWait();
        return ready();
    }
    void publish(std::string_view records) override { published += records; }
    bool flush(const std::function<bool()>&) override { return true; }
    std::uint64_t unacknowledgedChanges() const override { return 0; }
    const std::string& where() const override { return m_where; }

    std::string published;
    std::vector<std::uint64_t> readWhileAway;
    std::function<void()> onWait;

  private:
    const watch::EventBuffer& m_buffer;
    int m_awayFor;
    int m_looks = 0;
    std::string m_where = "mqtt://broker:1883/t";
};

std::size_t linesOfKind(const std::string& record, const std::string& kind) {
    std::size_t count = 0;
    for (const std::string& line : watch::testing::lines(record))
        count += line.find(kind) != std::string::npos;
    return count;
}

struct PublishedRun {
    explicit PublishedRun(int awayFor) : publisher(buffer, awayFor) {
        reg.repeat = true;
        reg.onRead = [this](unsigned long) { clock.ns += 1000; };
        settings.periodNs = 0;
        settings.count = 20'000;  // more than one batch of lines
    }
    watch::DrainResult drain() {
        watch::Sampler sampler(reg, buffer, clock, settings, 0, &stop);
        sampler.run();
        watch::LineOutput out(file.fd(), watch::stopRequest(stop, {}));
        watch::PublishedOutput published(publisher, watch::stopRequest(stop, {}));
        watch::Recorder recorder(watch::Format::Csv, false, 0, 0);
        recorder.mirror(watch::Format::Jsonl);
        watch::Drain drain(buffer, sampler, recorder, out, reg, [](const std::string&) {});
        drain.alsoWriteTo(published);
        return drain.run();
    }

    FakeClock clock;
    ScriptedRegister reg{{0x00, 0x40}};
    watch::SamplerSettings settings;
    volatile std::sig_atomic_t stop = 0;
    watch::EventBuffer buffer{watch::kDefaultBufferBytes};
    RecordFile file;
    FakePublisher publisher;
};

TEST(PublishedOutput, WhileTheBrokerIsAwayTheEventsWaitInTheBufferThenAllArePublished) {
    PublishedRun run(5);
    const watch::DrainResult result = run.drain();
    EXPECT_EQ(result.ending, watch::Ending::Limit);
    EXPECT_EQ(result.changesUnpublished, 0U);
    // The writer looked five times while it was away, and read nothing meanwhile: the rest of
    // the 20,000 changes stayed in the buffer.
    ASSERT_EQ(run.publisher.readWhileAway.size(), 5U);
    for (const std::uint64_t read : run.publisher.readWhileAway) {
        EXPECT_EQ(read, run.publisher.readWhileAway.front());
    }
    EXPECT_LT(run.publisher.readWhileAway.front(), 20'000U);
    // Then every change, in JSON Lines, as many as standard output's record (CSV) holds.
    EXPECT_EQ(linesOfKind(run.publisher.published, "{\"kind\":\"change\""), 20'000U);
    EXPECT_EQ(linesOfKind(run.file.text(), ",change"), 20'000U);
}

TEST(PublishedOutput, AStopWhileTheBrokerIsAwayLetsStandardOutputFinishAndCountsTheRest) {
    PublishedRun run(1'000'000);
    run.publisher.onWait = [&run] { run.stop = 1; };
    const watch::DrainResult result = run.drain();
    EXPECT_EQ(result.ending, watch::Ending::Limit);
    EXPECT_EQ(run.publisher.published, "");
    EXPECT_EQ(linesOfKind(run.file.text(), ",change"), 20'000U);
    EXPECT_EQ(result.changesUnpublished, 20'000U);
}

}  // namespace
