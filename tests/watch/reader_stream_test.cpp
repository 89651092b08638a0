// SPDX-License-Identifier: MIT
// The sampling of a privileged start, in this process: the reader's work (ReaderSampling, its
// events sent on by StreamSink) on one thread, the watch's side (ReaderCapture into the event
// buffer) on another, over a real pipe whose reader's end never waits, as the port reader's is.
// The record is the one a sampler in the watch makes; what a full pipe or a full buffer drops is
// counted and said in place; a reader that ends or falls silent is lost with the link's line.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include "engine_run.h"
#include "record_text.h"
#include "watch/overflow_store.h"
#include "watch/reader_capture.h"
#include "watch/reader_sampling.h"
#include "watch/stream_sink.h"

namespace {

using watch::CaptureEvent;
using watch::testing::FakeClock;
using watch::testing::RecordFile;
using watch::testing::ScriptedRegister;
using watch::testing::Toggling;

constexpr std::int64_t kMs = 1'000'000;

// The two pipes of a port reader, its ends (the channel) and the watch's (the link) in this
// process. `pipeBytes` sets the answer pipe's size (0: the system's).
class StreamPipes {
  public:
    explicit StreamPipes(int pipeBytes = 0) {
        EXPECT_EQ(::pipe2(m_requests, O_CLOEXEC), 0);
        EXPECT_EQ(::pipe2(m_answers, O_CLOEXEC), 0);
        EXPECT_EQ(::fcntl(m_answers[1], F_SETFL, O_NONBLOCK), 0);
        if (pipeBytes != 0) {
            EXPECT_GE(::fcntl(m_answers[1], F_SETPIPE_SZ, pipeBytes), 0);
        }
    }
    ~StreamPipes() {
        for (const int fd : {m_requests[0], m_requests[1], m_answers[0], m_answers[1]}) {
            if (fd >= 0) ::close(fd);
        }
    }
    StreamPipes(const StreamPipes&) = delete;
    StreamPipes& operator=(const StreamPipes&) = delete;

    // What the reader's end does when its process ends.
    void closeReadersEnd() {
        ::close(m_answers[1]);
        m_answers[1] = -1;
    }

    class Channel final : public port::ReaderChannel {
      public:
        explicit Channel(StreamPipes& pipes) : m_pipes(pipes) {}
        base::SystemResult<std::size_t> receive(void* bytes, std::size_t size) override {
            const ssize_t got = ::read(m_pipes.m_requests[0], bytes, size);
            if (got < 0) return base::systemError(errno);
            return static_cast<std::size_t>(got);
        }
        base::SystemResult<std::size_t> sendSome(const void* bytes, std::size_t size) override {
            const ssize_t sent = ::write(m_pipes.m_answers[1], bytes, size);
            if (sent >= 0) return static_cast<std::size_t>(sent);
            if (errno == EAGAIN) return std::size_t{0};
            return base::systemError(errno);
        }

      private:
        StreamPipes& m_pipes;
    };

    // The watch's side; askToStop raises `stop` (the reader's stop flag in the test), and
    // endReader says "the test's reader has ended".
    class Link final : public port::ReaderWorkLink {
      public:
        explicit Link(StreamPipes& pipes) : m_pipes(pipes) {}
        base::SystemResult<void> send(const void* bytes, std::size_t size) override {
            if (::write(m_pipes.m_requests[1], bytes, size) != static_cast<ssize_t>(size))
                return base::systemError(errno);
            return {};
        }
        base::SystemResult<Received> receive(void* bytes, std::size_t size,
                                             int timeoutMs) override {
            // Held shut by the test until it lets the watch's side read.
            while (!open.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            pollfd ready{m_pipes.m_answers[0], POLLIN, 0};
            if (::poll(&ready, 1, timeoutMs) == 0) return Received{};
            const ssize_t got = ::read(m_pipes.m_answers[0], bytes, size);
            if (got < 0) return base::systemError(errno);
            return Received{static_cast<std::size_t>(got), got == 0};
        }
        void askToStop() override {
            ++stopsAsked;
            if (stop != nullptr) *stop = 1;
        }
        std::string endReader() override {
            ++ends;
            return "the test's reader has ended";
        }

        std::atomic<bool> open{true};
        volatile std::sig_atomic_t* stop = nullptr;
        std::atomic<int> stopsAsked{0};
        int ends = 0;

      private:
        StreamPipes& m_pipes;
    };

    Channel channel{*this};
    Link link{*this};

  private:
    int m_requests[2] = {-1, -1};
    int m_answers[2] = {-1, -1};
};

// One run through the stream: the reader's work on a thread of its own (its end closed when it
// returns, as its process's end would), the watch's side on another, the writer here. With
// `gated`, the watch's side reads nothing until the reader has made `gatedReads` reads.
struct StreamRun {
    watch::testing::EngineRun run;
    std::string lostWhy;
};
StreamRun runThroughStream(ScriptedRegister& reg, const watch::SamplerSettings& settings,
                           FakeClock& clock, watch::Format format, StreamPipes& pipes,
                           watch::EventBuffer* buffer = nullptr, unsigned long gatedReads = 0,
                           bool drainAfterwards = false) {
    watch::EventBuffer own(watch::kDefaultBufferBytes);
    watch::EventBuffer& events = buffer != nullptr ? *buffer : own;
    volatile std::sig_atomic_t readerStop = 0;
    pipes.link.stop = &readerStop;
    std::atomic<unsigned long> reads{0};
    const auto counted = reg.onRead;
    reg.onRead = [&](unsigned long n) {
        if (counted) counted(n);
        reads.store(n);
    };
    pipes.link.open = gatedReads == 0;

    watch::ReaderSampling work(settings, -1, clock, &readerStop);
    std::thread reader([&] {
        work.run(reg, pipes.channel);
        pipes.closeReadersEnd();
    });
    watch::ReaderCapture capture(pipes.link, events, 0, settings.periodNs);
    std::thread pump([&] { capture.run(); });
    if (gatedReads != 0) {
        while (reads.load() < gatedReads) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        pipes.link.open = true;
    }
    if (drainAfterwards) {
        while (!capture.finished()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    RecordFile file;
    watch::LineOutput out(file.fd());
    watch::Recorder recorder(format, false, 0, settings.periodNs, false);
    StreamRun result;
    watch::Drain drain(events, capture, recorder, out, reg,
                       [&result](const std::string& line) { result.run.told.push_back(line); });
    result.run.drained = drain.run();
    pump.join();
    reader.join();
    result.run.record = file.text();
    result.run.figures = capture.figures();
    result.run.buffer = events.figures();
    result.lostWhy = capture.lostWhy();
    return result;
}

// The record without the buffer's figures, which only the watch's own buffer has.
std::string withoutTheBuffer(const std::string& record) {
    std::string kept;
    for (const std::string& line : watch::testing::lines(record)) {
        if (line.find("buffer") == std::string::npos) kept += line + "\n";
    }
    return kept;
}

std::vector<CaptureEvent> eventsOf(watch::EventBuffer& buffer) {
    std::vector<CaptureEvent> events;
    buffer.prepare();
    while (const CaptureEvent* event = buffer.next()) events.push_back(*event);
    buffer.release(buffer.nextToRead());
    return events;
}

// Every change, gap, failed read and recovery, and the figures, as a sampler in the watch makes
// them: fast mode to a count, and a period to a duration with a stall and reads that fail.
TEST(ReaderStream, TheRecordIsTheOneASamplerInTheWatchMakes) {
    struct Case {
        const char* name;
        std::int64_t periodNs;
        std::optional<unsigned long> count;
        std::optional<std::int64_t> durationNs;
        std::vector<int> script;
        watch::Format format;
    };
    std::vector<int> failing;
    for (int i = 0; i < 300; ++i)
        failing.push_back(i % 7 == 3 ? -1 : (i / 5) % 2 == 0 ? 0x08 : 0x48);
    const Case cases[] = {
        {"fast mode to a count",
         0,
         40,
         std::nullopt,
         {0x00, 0x00, 0x40, 0x40, 0x48, 0x08},
         watch::Format::Jsonl},
        {"2 ms to a duration", 2 * kMs, std::nullopt, 500 * kMs, failing, watch::Format::Csv},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        watch::SamplerSettings settings;
        settings.periodNs = c.periodNs;
        settings.count = c.count;
        settings.durationNs = c.durationNs;
        const auto script = [&](FakeClock& clock) {
            ScriptedRegister reg(c.script);
            reg.repeat = true;
            // A stall at read 100: a gap in both.
            reg.onRead = [&clock](unsigned long n) {
                clock.ns += 700;
                if (n == 100) clock.ns += 30 * kMs;
            };
            return reg;
        };
        FakeClock localClock;
        ScriptedRegister local = script(localClock);
        const watch::testing::EngineRun expected =
            watch::testing::runEngine(local, settings, localClock, c.format);
        FakeClock streamClock;
        ScriptedRegister streamed = script(streamClock);
        StreamPipes pipes;
        const StreamRun got = runThroughStream(streamed, settings, streamClock, c.format, pipes);

        EXPECT_EQ(got.lostWhy, "");
        EXPECT_EQ(got.run.drained.ending, watch::Ending::Limit);
        EXPECT_EQ(withoutTheBuffer(got.run.record), withoutTheBuffer(expected.record));
        EXPECT_EQ(got.run.told, expected.told);
        EXPECT_EQ(got.run.figures.samples, expected.figures.samples);
        EXPECT_EQ(got.run.figures.gaps, expected.figures.gaps);
        EXPECT_GE(got.run.figures.gaps, 1U);
        EXPECT_EQ(got.run.figures.intervalMaxNs, expected.figures.intervalMaxNs);
        EXPECT_EQ(got.run.figures.elapsedNs, expected.figures.elapsedNs);
        EXPECT_EQ(pipes.link.ends, 0) << "a reader that finished is not lost";
    }
}

// The pipe holds 4 KiB and the watch reads nothing until the reader has sampled it all: the
// reader's sampler goes on, counts what it drops, and says so in place; every change seen is
// either recorded or counted dropped, in the record's overflows and the figures alike.
TEST(ReaderStream, AFullPipeMakesTheReaderCountWhatItDropsAndSaySoInPlace) {
    Toggling port;
    watch::SamplerSettings settings;
    settings.periodNs = kMs;
    settings.count = 20'000;
    StreamPipes pipes(4096);
    const StreamRun got = runThroughStream(port.reg, settings, port.clock, watch::Format::Jsonl,
                                           pipes, nullptr, 20'001);
    EXPECT_EQ(got.lostWhy, "");
    unsigned long long changes = 0;
    unsigned long long dropped = 0;
    unsigned long long overflows = 0;
    for (const std::string& line : watch::testing::lines(got.run.record)) {
        if (line.find("\"kind\":\"change\"") != std::string::npos) ++changes;
        const auto at = line.find("\"changes_dropped\":");
        if (line.rfind("{\"kind\":\"overflow\"", 0) == 0 && at != std::string::npos) {
            ++overflows;
            dropped += std::stoull(line.substr(at + 18));
        }
    }
    EXPECT_EQ(got.run.figures.changes, 20'000U);
    EXPECT_GT(got.run.figures.droppedChanges, 10'000U) << "64 KiB held and 4 KiB in the pipe";
    EXPECT_EQ(changes + got.run.figures.droppedChanges, got.run.figures.changes);
    EXPECT_EQ(dropped, got.run.figures.droppedChanges);
    EXPECT_EQ(overflows, got.run.figures.overflows);
    EXPECT_GE(overflows, 1U);
}

// The watch's buffer, 4096 events, is not emptied until the reader has finished: this side counts
// what it drops, and its open overflow is the last record; the figures are the reader's with this
// side's drops added.
TEST(ReaderStream, AFullBufferHereIsCountedHereAndAddedToTheReadersFigures) {
    Toggling port;
    watch::SamplerSettings settings;
    settings.periodNs = 0;
    settings.count = 9'999;
    watch::EventBuffer buffer(watch::kMinBufferBytes);
    // A pipe that holds every event, as the reader's does: a full pipe would be a second
    // overflow, the reader's, whenever this side's thread came late (seen under load).
    StreamPipes pipes(1 << 20);
    const StreamRun got = runThroughStream(port.reg, settings, port.clock, watch::Format::Jsonl,
                                           pipes, &buffer, 0, true);
    const std::vector<std::string> lines = watch::testing::lines(got.run.record);
    ASSERT_EQ(lines.size(), 4096U + 1);
    EXPECT_EQ(lines.back().rfind("{\"kind\":\"overflow\",", 0), 0U) << lines.back();
    EXPECT_NE(lines.back().find("\"changes_dropped\":" + std::to_string(9'999 - 4095)),
              std::string::npos)
        << lines.back();
    EXPECT_EQ(got.run.figures.droppedChanges, 9'999U - 4095U);
    EXPECT_EQ(got.run.figures.overflows, 1U);
    EXPECT_EQ(got.run.figures.changes, 9'999U) << "the reader's own count";
}

// The reader's own overflow record reaching this side while its buffer is full: its dropped
// changes and its start go into this side's overflow record, which then spans both (the totals
// already hold them: the reader counted them where it dropped them).
TEST(ReaderStream, AReadersOverflowDroppedHereIsAddedToThisSidesRecord) {
    struct Sink final : watch::EventSink {
        bool full = true;
        std::vector<CaptureEvent> stored;
        bool push(const CaptureEvent& event) override {
            if (full) return false;
            stored.push_back(event);
            return true;
        }
        bool roomForTwo() const override { return !full; }
    } sink;
    watch::OverflowStore store(sink);
    store.store(watch::captureEvent(CaptureEvent::Kind::Change, 5000, 4000, 0, 0x18), 0x58);
    CaptureEvent readers = watch::captureEvent(CaptureEvent::Kind::Overflow, 6000, 1000, 7, 0x58);
    store.store(readers, 0x18);
    sink.full = false;
    store.store(watch::captureEvent(CaptureEvent::Kind::Change, 8000, 7000, 0, 0x18), 0x58);
    ASSERT_EQ(sink.stored.size(), 2U);
    EXPECT_EQ(sink.stored[0].kind, CaptureEvent::Kind::Overflow);
    EXPECT_EQ(sink.stored[0].count, 8U) << "one change dropped here, 7 in the reader's pipe";
    EXPECT_EQ(sink.stored[0].sinceNs, 1000) << "from the reader's overflow's start";
    EXPECT_EQ(sink.stored[0].atNs, 8000);
    EXPECT_EQ(store.droppedChanges(), 1U) << "the reader's 7 are in the reader's own figures";
}

// The reader's pipe ends before its figures came (its process ended): the events it sent are
// written, and the sampling is lost with the link's line. A reader that sends nothing for a second
// past its period is taken for gone too.
TEST(ReaderStream, AReaderThatEndsOrFallsSilentIsLost) {
    for (const bool silent : {false, true}) {
        SCOPED_TRACE(silent ? "silent" : "ended");
        StreamPipes pipes;
        watch::EventBuffer buffer(watch::kDefaultBufferBytes);
        watch::ReaderCapture capture(pipes.link, buffer, 0, kMs);
        std::thread pump([&] { capture.run(); });
        watch::stream::Start start{};
        ASSERT_EQ(pipes.channel.receive(&start, sizeof start).value(), sizeof start);
        watch::StreamSink sink(pipes.channel);
        sink.push(watch::captureEvent(CaptureEvent::Kind::State, 1000, 0, 0, 0x58));
        sink.push(watch::captureEvent(CaptureEvent::Kind::Change, 2000, 1000, 0, 0x18));
        sink.look({2000, true, 50'000, 1000});
        const auto before = std::chrono::steady_clock::now();
        if (!silent) pipes.closeReadersEnd();
        pump.join();
        const auto waited = std::chrono::steady_clock::now() - before;

        ASSERT_TRUE(capture.finished());
        EXPECT_EQ(pipes.link.ends, 1);
        if (silent) {
            EXPECT_EQ(capture.lostWhy().rfind(
                          "the test's reader has ended; it had sent nothing for 1.", 0),
                      0U)
                << capture.lostWhy();
            EXPECT_GE(waited, std::chrono::milliseconds(1000));
        } else {
            EXPECT_EQ(capture.lostWhy(), "the test's reader has ended");
            EXPECT_LT(waited, std::chrono::milliseconds(900));
        }
        EXPECT_EQ(capture.latestSampleNs(), 2000);
        EXPECT_EQ(capture.figures().elapsedNs, 2000) << "what it sent, up to its last sample";
        EXPECT_TRUE(capture.thresholdSettled());
        EXPECT_EQ(capture.gapThresholdNs(), 50'000);
        const std::vector<CaptureEvent> stored = eventsOf(buffer);
        ASSERT_EQ(stored.size(), 2U);
        EXPECT_EQ(stored[1].kind, CaptureEvent::Kind::Change);
        EXPECT_EQ(stored[1].value, 0x18);
    }
}

// A reader that goes on sending its looks at the clock but not its figures after a stop was
// asked is lost too, with a line that says it did not stop (not that it fell silent).
TEST(ReaderStream, AReaderThatDoesNotTakeTheStopIsLost) {
    StreamPipes pipes;
    watch::EventBuffer buffer(watch::kDefaultBufferBytes);
    watch::ReaderCapture capture(pipes.link, buffer, 0, 0);
    capture.requestStop();
    std::thread pump([&] { capture.run(); });
    watch::stream::Start start{};
    ASSERT_EQ(pipes.channel.receive(&start, sizeof start).value(), sizeof start);
    watch::StreamSink sink(pipes.channel);
    sink.push(watch::captureEvent(CaptureEvent::Kind::State, 1000, 0, 0, 0x58));
    // Never silent: a change and a look every millisecond, for at most 5 s.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (std::int64_t at = 2000; !capture.finished() && std::chrono::steady_clock::now() < until;
         at += 1000) {
        sink.push(watch::captureEvent(CaptureEvent::Kind::Change, at, at - 1000, 0,
                                      at % 2000 == 0 ? 0x18 : 0x58));
        sink.look({at, true, 50'000, 1000});
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        eventsOf(buffer);
    }
    if (!capture.finished()) pipes.closeReadersEnd();  // so that the test ends
    pump.join();
    EXPECT_EQ(pipes.link.stopsAsked, 1);
    EXPECT_EQ(capture.lostWhy().rfind("the test's reader has ended; it had not ended 1.", 0), 0U)
        << capture.lostWhy();
    EXPECT_NE(capture.lostWhy().find("s after it was asked to stop"), std::string::npos)
        << capture.lostWhy();
}

// A stop asked of the watch's side reaches the reader (the link's askToStop, once), whose sampler
// then ends and sends its figures: not lost, and not at a limit.
TEST(ReaderStream, AStopRequestReachesTheReaderWhichSendsItsFigures) {
    Toggling port;
    watch::SamplerSettings settings;
    settings.periodNs = 0;
    StreamPipes pipes;
    watch::EventBuffer buffer(watch::kDefaultBufferBytes);
    volatile std::sig_atomic_t readerStop = 0;
    pipes.link.stop = &readerStop;
    watch::ReaderSampling work(settings, -1, port.clock, &readerStop);
    std::thread reader([&] {
        work.run(port.reg, pipes.channel);
        pipes.closeReadersEnd();
    });
    watch::ReaderCapture capture(pipes.link, buffer, 0, settings.periodNs);
    std::thread pump([&] { capture.run(); });
    while (capture.latestSampleNs() < 1000 * kMs) {
        eventsOf(buffer);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    capture.requestStop();
    while (!capture.finished()) eventsOf(buffer);
    pump.join();
    reader.join();
    EXPECT_EQ(pipes.link.stopsAsked, 1);
    EXPECT_EQ(capture.lostWhy(), "");
    EXPECT_FALSE(capture.figures().limitReached);
    EXPECT_GE(capture.figures().samples, 1'000'000U) << "a microsecond a read for a second";
    EXPECT_EQ(capture.figures().elapsedNs, capture.latestSampleNs() + 1000)
        << "it ended at its next look at the clock";
}

}  // namespace
