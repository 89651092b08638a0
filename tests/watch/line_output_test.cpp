// SPDX-License-Identifier: MIT
// Writing lines to an output that does not keep up: a full pipe waits for its reader, in whole
// lines, also when the descriptor is non-blocking; a stop request ends the wait, and once one
// came nothing waits; a full disk or a gone reader is told apart.
#include "watch/line_output.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

volatile std::sig_atomic_t g_stop = 0;
void requestStop(int) { g_stop = 1; }

constexpr std::array kStopSignal{SIGUSR1};

void setNonBlocking(int fd, bool on) {
    const int flags = ::fcntl(fd, F_GETFL);
    ASSERT_EQ(::fcntl(fd, F_SETFL, on ? flags | O_NONBLOCK : flags & ~O_NONBLOCK), 0);
}

// What ended `out`, in words; empty while nothing has.
std::string endedBy(const watch::LineOutput& out) {
    if (!out.ended()) return "";
    switch (out.ended()->why) {
        case watch::OutputEnded::Why::ReaderGone:
            return "its reader going";
        case watch::OutputEnded::Why::StopRequested:
            return "a stop request";
        case watch::OutputEnded::Why::WriteFailed:
            break;
    }
    return "a write failing: " + std::string{std::strerror(out.ended()->code)};
}

// A pipe of one page, so that a few lines fill it.
class SmallPipe {
  public:
    SmallPipe() {
        EXPECT_EQ(::pipe2(m_fds, O_CLOEXEC), 0);
        EXPECT_EQ(::fcntl(m_fds[1], F_SETPIPE_SZ, 4096), 4096);
    }
    ~SmallPipe() {
        for (const int fd : m_fds)
            if (fd >= 0) ::close(fd);
    }
    int readEnd() const { return m_fds[0]; }
    int writeEnd() const { return m_fds[1]; }
    void closeReadEnd() {
        ::close(m_fds[0]);
        m_fds[0] = -1;
    }
    // Fills it to the last byte with 'f', leaving the write end blocking as it was.
    void fill() {
        setNonBlocking(writeEnd(), true);
        while (::write(writeEnd(), "f", 1) == 1) {
        }
        EXPECT_EQ(errno, EAGAIN);
        setNonBlocking(writeEnd(), false);
    }
    // Everything in it now, each read's length noted.
    std::string drain(std::vector<std::size_t>* reads = nullptr) {
        setNonBlocking(readEnd(), true);
        std::string text;
        char buffer[65536];
        for (ssize_t got; (got = ::read(readEnd(), buffer, sizeof buffer)) > 0;) {
            text.append(buffer, static_cast<std::size_t>(got));
            if (reads != nullptr) reads->push_back(static_cast<std::size_t>(got));
        }
        return text;
    }

  private:
    int m_fds[2] = {-1, -1};
};

// SIGUSR1 sets g_stop, without SA_RESTART, as quorin-watch's stop signals do.
class LineOutputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        struct sigaction action {};
        action.sa_handler = requestStop;
        sigemptyset(&action.sa_mask);
        ASSERT_EQ(::sigaction(SIGUSR1, &action, &m_previous), 0);
        std::signal(SIGPIPE, SIG_IGN);
        g_stop = 0;
    }
    void TearDown() override { ::sigaction(SIGUSR1, &m_previous, nullptr); }

    const watch::StopRequest stop = watch::stopRequest(g_stop, kStopSignal);

  private:
    struct sigaction m_previous {};
};

// Lines of 60 bytes, `count` of them.
std::string someLines(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        std::string line = "line " + std::to_string(i) + " ";
        line.resize(59, '.');
        text += line + "\n";
    }
    return text;
}

TEST_F(LineOutputTest, AStopRequestEndsTheWaitForAReaderThatStoppedReading) {
    struct Case {
        const char* what;
        bool full;
        bool stopBefore;  // the request came before the write (the summary after Ctrl-C)
        bool stopDuring;  // SIGUSR1 sent while it waits
        bool written;
    };
    const Case cases[] = {
        {"a signal while it waits ends the wait", true, false, true, false},
        {"after a stop request a full output is not waited for", true, true, false, false},
        {"after a stop request an output with room still takes the line", false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SmallPipe pipe;
        if (c.full) pipe.fill();
        g_stop = c.stopBefore ? 1 : 0;
        watch::LineOutput out(pipe.writeEnd(), stop);
        const pthread_t writer = ::pthread_self();
        std::atomic<bool> done{false};
        std::thread helper([&] {
            if (c.stopDuring) {
                std::this_thread::sleep_for(100ms);
                ::pthread_kill(writer, SIGUSR1);
            }
            // Should the stop not end the wait, the reader comes back after 5 s: the write then
            // succeeds and the test fails instead of hanging.
            for (int i = 0; i < 50 && !done; ++i) std::this_thread::sleep_for(100ms);
            if (!done) pipe.drain();
        });
        const std::string line = "0x58 1 0 0 1 1\n";
        const watch::OutputResult wrote = out.write(line);
        done = true;
        helper.join();
        EXPECT_EQ(wrote.ok(), c.written);
        EXPECT_EQ(endedBy(out), c.written ? "" : "a stop request");
        EXPECT_EQ(pipe.drain().find('0') != std::string::npos, c.written)
            << "the line is written whole or not at all";
        if (!c.written) {
            EXPECT_FALSE(out.write(line).ok()) << "once stuck, nothing more is written";
        }
    }
}

// 12 KB into a pipe of 4 KB whose reader pauses: the write waits instead of failing with EAGAIN,
// doing the writer's work meanwhile, all of it arrives in order, and every read finds whole
// lines.
TEST_F(LineOutputTest, ASlowReaderGetsEveryLineWholeBlockingOrNot) {
    for (const bool nonBlocking : {false, true}) {
        SCOPED_TRACE(nonBlocking ? "O_NONBLOCK" : "blocking");
        SmallPipe pipe;
        setNonBlocking(pipe.writeEnd(), nonBlocking);
        const std::string text = someLines(200);
        std::string got;
        std::vector<std::size_t> reads;
        std::thread reader([&] {
            std::this_thread::sleep_for(200ms);
            for (int i = 0; i < 200 && got.size() < text.size(); ++i) {
                got += pipe.drain(&reads);
                std::this_thread::sleep_for(10ms);
            }
        });
        watch::LineOutput out(pipe.writeEnd(), stop);
        // The writer's work (the sampler's buffer kept ready) goes on while it waits.
        int worked = 0;
        out.whileWaiting([&worked] { ++worked; }, 10'000'000);
        EXPECT_TRUE(out.write(text).ok()) << endedBy(out);
        reader.join();
        EXPECT_GE(worked, 5) << "every 10 ms of the reader's 200 ms pause";
        EXPECT_EQ(endedBy(out), "");
        EXPECT_EQ(got, text);
        std::size_t at = 0;
        for (const std::size_t n : reads) {
            at += n;
            EXPECT_EQ(text[at - 1], '\n') << "a read ended inside a line, at byte " << at;
        }
    }
}

TEST_F(LineOutputTest, AFullDiskIsAnErrorAGoneReaderIsAClose) {
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    watch::LineOutput disk(full, stop);
    EXPECT_FALSE(disk.write("line\n").ok());
    EXPECT_EQ(endedBy(disk), "a write failing: " + std::string{std::strerror(ENOSPC)});
    ::close(full);

    SmallPipe pipe;
    pipe.closeReadEnd();
    watch::LineOutput gone(pipe.writeEnd(), stop);
    EXPECT_FALSE(gone.write("line\n").ok());
    EXPECT_EQ(endedBy(gone), "its reader going");
    // The reader's going is seen without a write too, while the output idles.
    SmallPipe idle;
    idle.closeReadEnd();
    watch::LineOutput idling(idle.writeEnd(), stop);
    const watch::OutputResult idled = idling.idle(1'000'000'000);
    ASSERT_FALSE(idled.ok());
    EXPECT_EQ(endedBy(idling), "its reader going");
}

}  // namespace
