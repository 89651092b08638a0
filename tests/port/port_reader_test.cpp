// SPDX-License-Identifier: MIT
// The port reader process: reads go through it one request at a time, it answers nothing but the
// one register, it is confined, and it ends with the window process; its failures are told.
#include "port/port_reader_process.h"

#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <dirent.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <thread>

#include "child_process.h"
#include "fake_syscalls.h"
#include "port/dev_port_access.h"
#include "port/errno_text.h"
#include "port/privilege_calls.h"
#include "port_file.h"
#include "port_reader_protocol.h"

namespace port {
namespace {

using testing::FakePrivilegeCalls;
using ::testing::HasSubstr;
using testing::runInChild;

// What the register in memory delivers, in a page the reader process shares with the test.
struct SharedState {
    std::atomic<int> value{0};
    std::atomic<int> error{0};  // non-zero: reads fail with it
    std::atomic<int> reads{0};
    std::atomic<int> letGo{0};
};

// A register in shared memory: its reads make no system call, as the filter demands.
class SharedRegister final : public StatusRegister {
  public:
    explicit SharedRegister(SharedState& state) : state_(state) {}
    std::string path() const override { return "/shared"; }
    RegisterRead read() override {
        ++state_.reads;
        if (const int error = state_.error.load(); error != 0) return callFailed(error);
        return static_cast<std::uint8_t>(state_.value.load());
    }
    std::string describeFailure(const ReadFailure& failure) const override {
        return "/shared: " + describeErrno(failure.code);
    }
    ReadCall readCall() const override { return {}; }
    void letGoAfterFork() override { ++state_.letGo; }

  private:
    SharedState& state_;
};

// The processes whose parent is this one.
std::vector<pid_t> children() {
    std::vector<pid_t> found;
    const std::unique_ptr<DIR, int (*)(DIR*)> proc{::opendir("/proc"), ::closedir};
    while (const dirent* entry = ::readdir(proc.get())) {
        const pid_t pid = std::atoi(entry->d_name);
        if (pid <= 0) continue;
        std::ifstream stat{"/proc/" + std::to_string(pid) + "/stat"};
        std::string line;
        std::getline(stat, line);
        const auto close = line.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        int parent = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) == 2 &&
            parent == ::getpid()) {
            found.push_back(pid);
        }
    }
    return found;
}

std::string statusField(pid_t pid, const std::string& name) {
    std::ifstream status{"/proc/" + std::to_string(pid) + "/status"};
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(name + ":", 0) == 0)
            return line.substr(line.find_first_not_of(" \t", name.size() + 1));
    }
    return {};
}

// Gone: no such process, or a zombie (it has ended; only its parent has not looked yet).
bool gone(pid_t pid) {
    const std::string state = statusField(pid, "State");
    return state.empty() || state[0] == 'Z';
}

bool goneWithin(pid_t pid, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!gone(pid)) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

class PortReader : public ::testing::Test {
  protected:
    void SetUp() override {
        void* page = ::mmap(nullptr, sizeof(SharedState), PROT_READ | PROT_WRITE,
                            MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(page, MAP_FAILED);
        state = new (page) SharedState;
    }
    void TearDown() override { ::munmap(state, sizeof(SharedState)); }

    // Starts a reader (running `work`, when given) and finds its process.
    WayResult start(ReaderWork* work = nullptr) {
        WayResult opening =
            startPortReader(std::make_unique<SharedRegister>(*state), privileges, work);
        const std::vector<pid_t> started = children();
        if (started.size() == 1) reader = started.front();
        return opening;
    }

    SharedState* state = nullptr;
    FakePrivilegeCalls privileges;
    pid_t reader = 0;
};

TEST_F(PortReader, EachReadIsOneReadOfTheRegisterInTheReaderProcess) {
    WayResult opening = start();
    ASSERT_TRUE(opening.ok()) << refusalLine(opening.failure());
    ASSERT_GT(reader, 0);
    EXPECT_EQ(state->letGo, 1) << "this process let go of the register";
    EXPECT_EQ(opening.value()->path(), "/shared");

    state->value = 0x58;
    EXPECT_EQ(opening.value()->read().value(), 0x58);
    state->value = 0xA0;
    EXPECT_EQ(opening.value()->read().value(), 0xA0);
    EXPECT_EQ(state->reads, 2);

    state->error = EIO;
    const RegisterRead failed = opening.value()->read();
    EXPECT_FALSE(failed.ok());
    EXPECT_EQ(opening.value()->describeFailure(failed.failure()),
              "/shared: Input/output error (EIO)");

    EXPECT_EQ(statusField(reader, "Seccomp"), "2") << "in seccomp filter mode";
    EXPECT_EQ(statusField(reader, "NoNewPrivs"), "1");
    opening.value().reset();
    EXPECT_TRUE(gone(reader)) << "destroying the register ends the reader";
}

TEST_F(PortReader, TheReaderKeepsNoDescriptorButItsPipes) {
    WayResult opening = start();
    ASSERT_TRUE(opening.ok()) << refusalLine(opening.failure());
    const std::string fds = "/proc/" + std::to_string(reader) + "/fd";
    const std::unique_ptr<DIR, int (*)(DIR*)> dir{::opendir(fds.c_str()), ::closedir};
    if (!dir) GTEST_SKIP() << fds << " is not readable here (the reader is not dumpable)";
    std::vector<std::string> held;
    while (const dirent* entry = ::readdir(dir.get())) {
        if (entry->d_name[0] != '.') held.push_back(entry->d_name);
    }
    EXPECT_EQ(held.size(), 2u) << "stdin, stdout, stderr and the rest are closed";
}

TEST_F(PortReader, AReaderThatEndsMakesEveryReadFailAndSaysHow) {
    WayResult opening = start();
    ASSERT_TRUE(opening.ok()) << refusalLine(opening.failure());
    ASSERT_GT(reader, 0);
    ::kill(reader, SIGTERM);
    const RegisterRead failed = opening.value()->read();
    EXPECT_FALSE(failed.ok());
    EXPECT_EQ(opening.value()->describeFailure(failed.failure()),
              "/shared: the port reader process (pid " + std::to_string(reader) +
                  ") has ended (killed by SIGTERM)");
    state->value = 0x10;
    EXPECT_FALSE(opening.value()->read().ok()) << "a new reader is never started";
    EXPECT_TRUE(children().empty()) << "the ended reader is reaped";
}

TEST_F(PortReader, AReaderThatStopsAnsweringIsGivenUpAfterTheTimeout) {
    WayResult opening = start();
    ASSERT_TRUE(opening.ok()) << refusalLine(opening.failure());
    ASSERT_GT(reader, 0);
    ::kill(reader, SIGSTOP);
    const auto before = std::chrono::steady_clock::now();
    const RegisterRead failed = opening.value()->read();
    const auto waited = std::chrono::steady_clock::now() - before;
    EXPECT_FALSE(failed.ok());
    EXPECT_THAT(opening.value()->describeFailure(failed.failure()),
                HasSubstr("gave no answer within 1000 ms and was stopped"));
    EXPECT_GE(waited, std::chrono::milliseconds(kReaderAnswerTimeoutMs));
    EXPECT_TRUE(children().empty()) << "the silent reader is ended and reaped";
}

// The window process ends as if killed (nothing torn down); with `helper`, a process it forked
// earlier still holds its ends of the pipes, so only the death signal can end the reader, which
// the real privilege calls set. Returns the reader's process id.
pid_t readerLeftBehind(SharedState& shared, bool helper) {
    int told[2];
    if (::pipe(told) != 0) return 0;
    const pid_t window = ::fork();
    if (window == 0) {
        ::close(told[0]);
        WayResult opening =
            startPortReader(std::make_unique<SharedRegister>(shared), linuxPrivilegeCalls());
        const std::vector<pid_t> started = children();
        const pid_t reader = opening.ok() && started.size() == 1 ? started.front() : 0;
        if (helper && ::fork() == 0) {
            ::close(told[1]);  // the test waits for the end of this pipe, not for the helper
            ::sleep(3);
            ::_exit(0);
        }
        (void)!::write(told[1], &reader, sizeof reader);
        ::_exit(0);
    }
    ::close(told[1]);
    pid_t reader = 0;
    if (::read(told[0], &reader, sizeof reader) != sizeof reader) reader = 0;
    ::close(told[0]);
    ::waitpid(window, nullptr, 0);
    return reader;
}

TEST_F(PortReader, TheReaderEndsWithinASecondOfTheWindowProcess) {
    for (const bool helper : {false, true}) {
        const pid_t orphan = readerLeftBehind(*state, helper);
        ASSERT_GT(orphan, 0);
        EXPECT_TRUE(goneWithin(orphan, std::chrono::seconds(1)))
            << (helper ? "with a helper holding the socket" : "alone");
    }
}

TEST_F(PortReader, AReaderThatCannotConfineItselfIsRefusedAndEnded) {
    privileges.fail["capset"] = EPERM;
    const WayResult opening = start();
    EXPECT_FALSE(opening.ok());
    EXPECT_EQ(refusalLine(opening.failure()),
              "the port reader process: dropping its privileges: capset (clearing every "
              "capability) failed: Operation not permitted (EPERM)");
    EXPECT_TRUE(children().empty());
}

// A work for the reader, its steps the test's: prepare() notes the process it ran in (getpid, a
// call the filter refuses: so it ran before the filter was in), or fails with `refusal`.
class TestWork final : public ReaderWork {
  public:
    TestWork(SharedState& shared, std::function<void(StatusRegister&, ReaderChannel&)> body)
        : m_shared(shared), m_body(std::move(body)) {}
    std::string prepare() override {
        m_shared.letGo += 100 * static_cast<int>(::getpid() % 1000 + 1);
        return refusal;
    }
    void run(StatusRegister& reg, ReaderChannel& channel) override { m_body(reg, channel); }
    std::string refusal;

  private:
    SharedState& m_shared;
    std::function<void(StatusRegister&, ReaderChannel&)> m_body;
};

// What the link brings within a second: the first bytes, or (`toTheEnd`) all until the reader's
// end, which `ended` tells.
std::string receive(ReaderWorkLink& link, bool& ended, bool toTheEnd = false) {
    std::string got;
    for (;;) {
        char bytes[256];
        const auto received = link.receive(bytes, sizeof bytes, 1000);
        if (!received) break;
        got.append(bytes, received->bytes);
        ended = received->ended;
        if (ended || received->bytes == 0 || !toTheEnd) break;
    }
    return got;
}

void sendAll(ReaderChannel& channel, const std::string& text) {
    (void)channel.sendSome(text.data(), text.size());
}

// Under the reader's filter the work reads the register, the monotonic clock (the kernel's call,
// not the C library's shortcut) and sleeps on it; it takes the starter's messages and sends its
// own; the reader then ends with status 0. prepare() ran in the reader, before its filter.
TEST_F(PortReader, AWorkRunsConfinedInTheReaderAndTalksThroughTheLink) {
    TestWork work(*state, [](StatusRegister& reg, ReaderChannel& channel) {
        char start[8] = {};
        if (!channel.receive(start, sizeof start)) return;
        const RegisterRead read = reg.read();
        timespec now{};
        ::syscall(SYS_clock_gettime, CLOCK_MONOTONIC, &now);
        now.tv_nsec += 1'000'000;
        if (now.tv_nsec >= 1'000'000'000) {
            now.tv_nsec -= 1'000'000'000;
            ++now.tv_sec;
        }
        ::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &now, nullptr);
        sendAll(channel,
                std::string{start} + (read ? " read " + std::to_string(*read) : " failed"));
        char end[8];
        (void)channel.receive(end, sizeof end);
    });
    state->value = 0x58;
    WayResult opening = start(&work);
    ASSERT_TRUE(opening.ok()) << refusalLine(opening.failure());
    ASSERT_GT(reader, 0);
    EXPECT_EQ(state->letGo, 1 + 100 * (reader % 1000 + 1)) << "prepared in the reader, then let go";
    EXPECT_EQ(statusField(reader, "Seccomp"), "2");
    ReaderWorkLink* link = opening.value()->workLink();
    ASSERT_NE(link, nullptr);
    EXPECT_THROW((void)opening.value()->read(), std::logic_error) << "the work reads it";

    ASSERT_TRUE(link->send("go", 3).ok());
    bool ended = false;
    EXPECT_EQ(receive(*link, ended), "go read 88");
    EXPECT_FALSE(ended);
    ASSERT_TRUE(link->send("end", 4).ok());
    receive(*link, ended, true);
    EXPECT_TRUE(ended) << "the reader's end closes the pipe";
    EXPECT_EQ(link->endReader(), "/shared: the port reader process (pid " + std::to_string(reader) +
                                     ") has ended (exited with status 0)");
    EXPECT_TRUE(children().empty()) << "reaped";
}

// The work's answer pipe holds 1 MiB where the system allows it, and a send to a full pipe comes
// back at once with nothing sent.
TEST_F(PortReader, AWorksSendsNeverWaitForTheStarter) {
    TestWork work(*state, [this](StatusRegister&, ReaderChannel& channel) {
        static char chunk[65536];
        int sent = 0;
        for (;;) {
            const base::SystemResult<std::size_t> taken = channel.sendSome(chunk, sizeof chunk);
            if (!taken || *taken == 0) break;
            sent += static_cast<int>(*taken);
        }
        state->reads = sent;  // read by the test once the reader has ended
    });
    WayResult opening = start(&work);
    ASSERT_TRUE(opening.ok()) << refusalLine(opening.failure());
    ASSERT_TRUE(goneWithin(reader, std::chrono::seconds(5))) << "a send to a full pipe waited";
    std::ifstream limit{"/proc/sys/fs/pipe-max-size"};
    long most = 0;
    limit >> most;
    // The pipe's size in bytes, less a page where the ready mark still lay unread when the pipe
    // filled (the starter reads it when it likes; it holds a page of the pipe until then).
    const long size = std::min(most, 1L << 20);
    EXPECT_LE(state->reads, size);
    EXPECT_GE(state->reads, size - ::sysconf(_SC_PAGESIZE));
    EXPECT_THAT(opening.value()->workLink()->endReader(), HasSubstr("(exited with status 0)"));
}

// askToStop is SIGTERM: a work that handles it (here a flag its prepare() would set up) ends by
// itself; one that makes a call outside the filter is killed, and the link says how.
TEST_F(PortReader, AWorkIsAskedToStopAndOneThatStraysIsKilled) {
    static volatile std::sig_atomic_t stopAsked = 0;
    TestWork stoppable(*state, [](StatusRegister&, ReaderChannel& channel) {
        while (stopAsked == 0) {
            timespec soon{};
            ::clock_gettime(CLOCK_MONOTONIC, &soon);
            soon.tv_sec += 1;
            ::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &soon, nullptr);
        }
        sendAll(channel, "stopped");
    });
    struct sigaction action {};
    action.sa_handler = [](int) { stopAsked = 1; };
    ::sigaction(SIGTERM, &action, nullptr);  // inherited by the reader, as prepare() would set it
    WayResult opening = start(&stoppable);
    signal(SIGTERM, SIG_DFL);
    ASSERT_TRUE(opening.ok()) << refusalLine(opening.failure());
    ReaderWorkLink& link = *opening.value()->workLink();
    link.askToStop();
    bool ended = false;
    EXPECT_EQ(receive(link, ended, true), "stopped");
    EXPECT_TRUE(ended);
    EXPECT_THAT(link.endReader(), HasSubstr("has ended (exited with status 0)"));

    TestWork stray(*state, [](StatusRegister&, ReaderChannel&) { ::syscall(SYS_getpid); });
    opening = start(&stray);
    ASSERT_TRUE(opening.ok()) << refusalLine(opening.failure());
    ASSERT_TRUE(goneWithin(reader, std::chrono::seconds(5)));
    EXPECT_THAT(opening.value()->workLink()->endReader(),
                HasSubstr("the port reader process (pid " + std::to_string(reader) +
                          ") has ended (killed by SIGSYS)"));
}

TEST_F(PortReader, AWorkThatCannotPrepareIsRefusedWithItsWords) {
    TestWork work(*state, [](StatusRegister&, ReaderChannel&) {});
    work.refusal = "sched_setaffinity(CPU 99) failed: Invalid argument (EINVAL)";
    const WayResult opening = start(&work);
    ASSERT_FALSE(opening.ok());
    EXPECT_EQ(refusalLine(opening.failure()),
              "the port reader process: sched_setaffinity(CPU 99) failed: Invalid argument "
              "(EINVAL)");
    EXPECT_TRUE(children().empty());
}

TEST(PortReaderServing, AnswersEveryRequestWithOneReadWhateverItAsks) {
    int requests[2];
    int answers[2];
    ASSERT_EQ(::pipe(requests), 0);
    ASSERT_EQ(::pipe(answers), 0);
    SharedState state;
    state.value = 0x78;
    SharedRegister reg{state};
    std::thread server([&] { servePortRequests(reg, requests[0], answers[1]); });

    for (const std::string request : {"?", "read 0x60", "PPWCONTROL 0xff", "write 0x378 0"}) {
        ASSERT_EQ(::write(requests[1], request.data(), request.size()),
                  static_cast<ssize_t>(request.size()));
        // Room for more than one answer: exactly one must come.
        unsigned char bytes[2 * sizeof(reader::Answer)];
        ASSERT_EQ(::read(answers[0], bytes, sizeof bytes),
                  static_cast<ssize_t>(sizeof(reader::Answer)))
            << request;
        reader::Answer answer{};
        std::memcpy(&answer, bytes, sizeof answer);
        EXPECT_EQ(answer.hasValue, 1) << request << ": a value";
        EXPECT_EQ(answer.value, 0x78) << request << ": the status register's";
    }
    EXPECT_EQ(state.reads, 4);
    ::close(requests[1]);
    server.join();  // the loop ends with the request pipe
    for (const int end : {requests[0], answers[0], answers[1]}) ::close(end);
}

// A file standing for /dev/port, read by the real register through the real filter.
TEST(PortReaderOnAFile, TheRealReadAndItsFailuresPassTheFilter) {
    const testing::PortFile file{0x5C};
    const std::string& path = file.path();
    WayResult opened = openDevPort(linuxSyscalls(), Lockdown::None, path);
    ASSERT_TRUE(opened.ok()) << refusalLine(opened.failure());
    WayResult opening = startPortReader(std::move(opened).value(), linuxPrivilegeCalls());
    ASSERT_TRUE(opening.ok()) << refusalLine(opening.failure());
    EXPECT_EQ(opening.value()->read().value(), 0x5C);

    file.resize(0x100);
    const RegisterRead failed = opening.value()->read();
    EXPECT_FALSE(failed.ok());
    EXPECT_EQ(opening.value()->describeFailure(failed.failure()),
              path + ": reading offset 0x379 found the end of the file");
    file.resize(0x37A);
    file.setStatus(0x5C);
    EXPECT_EQ(opening.value()->read().value(), 0x5C) << "the reader outlives a failed read";
}

}  // namespace
}  // namespace port
