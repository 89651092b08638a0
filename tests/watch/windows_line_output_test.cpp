// SPDX-License-Identifier: MIT
// Writing lines on Windows to an output that does not keep up, through a Windows pipe (under
// Wine, one of Wine's own, as a program started from cmd or PowerShell gets): a full pipe waits
// for its reader, the writer's work done meanwhile; a stop request gives the wait its grace, then
// cancels it, and what went is counted; an output that takes the text after a stop still gets
// it; a gone reader is a close.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include "watch/line_output.h"

namespace {

using namespace std::chrono_literals;

// Lines of 64 bytes, `count` of them, each ending in LF.
std::string lines(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += std::string(63, static_cast<char>('a' + i % 26)) + "\n";
    return text;
}

// A pipe of CreatePipe's, its writing end also a C runtime descriptor (what LineOutput takes).
class WindowsPipe {
  public:
    explicit WindowsPipe(DWORD size) {
        EXPECT_NE(CreatePipe(&m_read, &m_write, nullptr, size), FALSE);
        m_fd = _open_osfhandle(reinterpret_cast<intptr_t>(m_write), _O_WRONLY | _O_BINARY);
        EXPECT_GE(m_fd, 0);
    }
    ~WindowsPipe() {
        closeReadEnd();
        if (m_fd >= 0) _close(m_fd);  // closes m_write with it
    }
    int writeEnd() const { return m_fd; }
    void closeReadEnd() {
        if (m_read != nullptr) CloseHandle(m_read);
        m_read = nullptr;
    }
    DWORD held() const {
        DWORD available = 0;
        PeekNamedPipe(m_read, nullptr, 0, nullptr, &available, nullptr);
        return available;
    }
    // Everything it holds now.
    std::string drain() const {
        std::string text;
        for (DWORD left = held(); left > 0; left = held()) {
            std::string piece(left, '\0');
            DWORD got = 0;
            if (ReadFile(m_read, piece.data(), left, &got, nullptr) == FALSE) break;
            text.append(piece, 0, got);
        }
        return text;
    }
    // Reads `bytes` at a time every `every` until `count` bytes came.
    std::string readSlowly(std::size_t count, DWORD bytes, std::chrono::milliseconds every) {
        std::string text;
        while (text.size() < count) {
            std::this_thread::sleep_for(every);
            std::string piece(bytes, '\0');
            DWORD got = 0;
            if (ReadFile(m_read, piece.data(), bytes, &got, nullptr) == FALSE) break;
            text.append(piece, 0, got);
        }
        return text;
    }

  private:
    HANDLE m_read = nullptr;
    HANDLE m_write = nullptr;
    int m_fd = -1;
};

TEST(WindowsLineOutput, AFullPipeWaitsDoingTheWorkAndAStopRequestEndsTheWait) {
    WindowsPipe pipe(4096);
    volatile std::sig_atomic_t stop = 0;
    watch::LineOutput out(pipe.writeEnd(), watch::StopRequest{&stop});
    std::atomic<int> work{0};
    out.whileWaiting([&work] { ++work; }, 10'000'000);
    std::thread stopper([&stop] {
        std::this_thread::sleep_for(400ms);
        stop = 1;
    });
    const std::string text = lines(1024);
    const auto start = std::chrono::steady_clock::now();
    const watch::OutputResult wrote = out.write(text);
    const auto took = std::chrono::steady_clock::now() - start;
    stopper.join();
    ASSERT_FALSE(wrote.ok());
    EXPECT_EQ(wrote.failure().why, watch::OutputEnded::Why::StopRequested);
    // The work went on while the write waited for a reader (every 10 ms over 400 ms), and the
    // stop ended the wait after its grace (100 ms) and a cancel.
    EXPECT_GE(work.load(), 15);
    EXPECT_LT(took, 1500ms);
    // What it counts as written is what the pipe holds: whole lines, a beginning of the text.
    const std::string held = pipe.drain();
    EXPECT_EQ(held.size(), out.written());
    EXPECT_GT(held.size(), 0U);
    EXPECT_EQ(held, text.substr(0, held.size()));
    EXPECT_EQ(held.back(), '\n');
    // Stuck: nothing more is written, and nothing waits.
    EXPECT_FALSE(out.write("more\n").ok());
    EXPECT_EQ(pipe.held(), 0U);
}

TEST(WindowsLineOutput, ASlowReaderGetsEveryLineWhole) {
    WindowsPipe pipe(4096);
    volatile std::sig_atomic_t stop = 0;
    watch::LineOutput out(pipe.writeEnd(), watch::StopRequest{&stop});
    const std::string text = lines(512);
    std::string got;
    std::thread reader([&] { got = pipe.readSlowly(text.size(), 1000, 2ms); });
    EXPECT_TRUE(out.write(text).ok());
    reader.join();
    EXPECT_EQ(got, text);
    EXPECT_EQ(out.written(), text.size());
}

TEST(WindowsLineOutput, AfterAStopRequestAnOutputThatTakesTheTextStillGetsIt) {
    // The summary after Ctrl-C, to a reader that keeps up.
    WindowsPipe pipe(65536);
    volatile std::sig_atomic_t stop = 1;
    watch::LineOutput out(pipe.writeEnd(), watch::StopRequest{&stop});
    const std::string text = lines(100);
    EXPECT_TRUE(out.write(text).ok());
    EXPECT_FALSE(out.ended().has_value());
    EXPECT_EQ(pipe.drain(), text);
}

TEST(WindowsLineOutput, AGoneReaderIsAClose) {
    WindowsPipe pipe(4096);
    watch::LineOutput out(pipe.writeEnd());
    pipe.closeReadEnd();
    const watch::OutputResult wrote = out.write(lines(1));
    ASSERT_FALSE(wrote.ok());
    EXPECT_EQ(wrote.failure().why, watch::OutputEnded::Why::ReaderGone);
}

}  // namespace
