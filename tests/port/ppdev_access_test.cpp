// SPDX-License-Identifier: MIT
// ppdev: finding the port at base 0x378, the claim-then-read order, the release, and each refusal.
#include "port/ppdev_access.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <linux/ppdev.h>

#include <algorithm>
#include <chrono>

#include "child_process.h"
#include "fake_syscalls.h"

namespace port {
namespace {

using ::testing::ElementsAre;
using testing::FakeSyscalls;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::runInChild;
using namespace std::chrono_literals;

// The ppdev calls from the claim's deadline on.
std::vector<std::string> fromDeadline(const FakeSyscalls& calls) {
    const auto first = std::find_if(calls.log.begin(), calls.log.end(), [](const std::string& e) {
        return e.rfind("deadline", 0) == 0;
    });
    return {first, calls.log.end()};
}

TEST(PpdevAccess, ClaimsThePortAtBase0x378BeforeReadingAndReleasesItAtTheEnd) {
    FakeSyscalls calls;
    calls.addParport(0, 0x3bc, 5);
    calls.addParport(1, 0x378, 6);
    calls.status = 0x7F;

    WayResult opening = openPpdev(calls).opening;
    ASSERT_TRUE(opening.ok()) << refusalLine(opening.failure());
    EXPECT_EQ(opening.value()->path(), "/dev/parport1");
    EXPECT_EQ(opening.value()->read().value(), 0x7F);
    opening.value().reset();

    // The node is looked at before it is opened, and the opened one is checked to be it before
    // the claim.
    EXPECT_THAT(calls.log, ElementsAre("stat /dev/parport1",
                                       "open /dev/parport1 O_RDWR|O_CLOEXEC|O_NONBLOCK|O_NOCTTY",
                                       "fstat 6", "deadline 2000ms", "PPCLAIM 6", "deadline ended",
                                       "PPRSTATUS 6", "PPRSTATUS 6", "PPRELEASE 6", "close 6"));
}

TEST(PpdevAccess, PortsAtOtherBasesAreRefusedAndNotOpened) {
    FakeSyscalls calls;
    calls.addParport(0, 0x278, 5);
    calls.addParport(2, 0x3bc, 7);

    const WayResult opening = openPpdev(calls).opening;
    EXPECT_FALSE(opening.ok());
    EXPECT_EQ(refusalLine(opening.failure()),
              "ppdev: no parallel port at base 0x378 in /proc/sys/dev/parport (found parport0 "
              "at 0x278, parport2 at 0x3bc)");
    EXPECT_TRUE(calls.calls("open").empty());
}

TEST(PpdevAccess, BaseAddressIsTheFirstDecimalNumberOfTheFile) {
    EXPECT_EQ(parseBaseAddrFile("888\t1912\n"), 888u);
    EXPECT_EQ(parseBaseAddrFile(" 632\n"), 632u);
    EXPECT_EQ(parseBaseAddrFile("888"), 888u);
    EXPECT_EQ(parseBaseAddrFile(""), std::nullopt);
    EXPECT_EQ(parseBaseAddrFile("auto\n"), std::nullopt);
}

TEST(PpdevAccess, EachRefusalNamesThePathTheErrorAndWhatToDo) {
    struct Case {
        const char* name;
        std::function<void(FakeSyscalls&)> arrange;
        std::vector<std::string> says;
        std::vector<std::string> calledLast;  // the tail of the ppdev calls made
    };
    const std::vector<Case> cases{
        {"no parport driver",
         [](FakeSyscalls&) {},
         {"ppdev: listing /proc/sys/dev/parport failed: No such file or directory (ENOENT)",
          "modprobe"},
         {}},
        {"no port listed",
         [](FakeSyscalls& c) { c.directories["/proc/sys/dev/parport"] = {"default"}; },
         {"lists no parallel port", "parport_pc"},
         {}},
        {"not in group lp",
         [](FakeSyscalls& c) { c.addParport(0, 0x378, -EACCES); },
         {"/dev/parport0: open failed: Permission denied (EACCES)", "group lp", "log out"},
         {}},
        {"no ppdev node",
         [](FakeSyscalls& c) { c.addParport(0, 0x378, -ENOENT); },
         {"/dev/parport0: stat failed: No such file or directory (ENOENT)", "modprobe ppdev"},
         {"stat /dev/parport0"}},
        {"claim refused",
         [](FakeSyscalls& c) {
             c.addParport(0, 0x378, 4);
             c.ioctlResults[PPCLAIM] = -EBUSY;
         },
         {"/dev/parport0: PPCLAIM failed: Device or resource busy (EBUSY)"},
         {"PPCLAIM 4", "deadline ended", "close 4"}},
        {"claim failed, no holder named",
         [](FakeSyscalls& c) {
             c.addParport(0, 0x378, 4);
             c.ioctlResults[PPCLAIM] = -ENXIO;
         },
         {"/dev/parport0: PPCLAIM failed: No such device or address (ENXIO)"},
         {"PPCLAIM 4", "deadline ended", "close 4"}},
        {"status read refused",
         [](FakeSyscalls& c) {
             c.addParport(0, 0x378, 4);
             c.ioctlResults[PPRSTATUS] = -EIO;
         },
         {"/dev/parport0: PPRSTATUS failed: Input/output error (EIO)"},
         {"PPRSTATUS 4", "PPRELEASE 4", "close 4"}},
        {"a regular file at the node",
         [](FakeSyscalls& c) {
             c.addParport(0, 0x378, 4);
             c.nodes["/dev/parport0"] = {S_IFREG, 0, 0, 6, 12};
         },
         {"/dev/parport0: is a regular file, not a ppdev parallel port device (a character "
          "device of major 99); not opened"},
         {"stat /dev/parport0"}},
        {"a device that knows no PPCLAIM",
         [](FakeSyscalls& c) {
             c.addParport(0, 0x378, 4);
             c.ioctlResults[PPCLAIM] = -ENOTTY;
         },
         {"/dev/parport0: PPCLAIM failed: Inappropriate ioctl for device (ENOTTY); not a ppdev "
          "parallel port device"},
         {"PPCLAIM 4", "deadline ended", "close 4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSyscalls calls;
        c.arrange(calls);
        const WayResult opening = openPpdev(calls).opening;
        EXPECT_FALSE(opening.ok());
        for (const std::string& part : c.says)
            EXPECT_THAT(refusalLine(opening.failure()), HasSubstr(part));
        ASSERT_GE(calls.log.size(), c.calledLast.size());
        const std::vector<std::string> tail(
            calls.log.end() - static_cast<long>(c.calledLast.size()), calls.log.end());
        EXPECT_EQ(tail, c.calledLast);
        EXPECT_TRUE(calls.openFds.empty()) << "a refused node is closed again";
    }
}

// --device names a path the user chose. Opening is not harmless (a serial port raises its modem
// lines when opened), so whatever that path names is looked at first, and nothing but a ppdev
// node is opened: no open, no ioctl, one line that says what the path is.
TEST(PpdevAccess, NothingButAPpdevNodeIsOpened) {
    struct Case {
        const char* name;
        NodeStatus node;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"a link to /dev/zero", {S_IFCHR, 1, 5, 6, 30}, "is the character device 1:5 (mem)"},
        {"a link to a serial port",
         {S_IFCHR, 4, 64, 6, 31},
         "is the character device 4:64 (/dev/vc/0, tty, ttyS)"},
        {"the printer driver's node", {S_IFCHR, 6, 0, 6, 32}, "is the character device 6:0 (lp)"},
        {"a device the kernel does not list",
         {S_IFCHR, 240, 1, 6, 33},
         "is the character device 240:1,"},
        {"a block device", {S_IFBLK, 99, 0, 6, 34}, "is a block device"},
        {"a regular file", {S_IFREG, 0, 0, 2049, 35}, "is a regular file"},
        {"a FIFO", {S_IFIFO, 0, 0, 2049, 36}, "is a FIFO (named pipe)"},
        {"a directory", {S_IFDIR, 0, 0, 2049, 37}, "is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSyscalls calls;
        calls.addParport(2, 0xd010, 7);
        calls.nodes["/dev/parport2"] = c.node;
        calls.files["/proc/devices"] =
            "Character devices:\n  1 mem\n  4 /dev/vc/0\n  4 tty\n  4 ttyS\n  6 lp\n 99 ppdev\n"
            "\nBlock devices:\n  7 loop\n240 bogus\n";
        const PpdevOpening result = openPpdevNode(calls, "/dev/parport2");
        ASSERT_FALSE(result.opening.ok());
        EXPECT_TRUE(result.notAPortDevice);
        const std::string refused = refusalLine(result.opening.failure());
        EXPECT_EQ(refused.rfind(std::string{"/dev/parport2: "} + c.says, 0), 0u) << refused;
        EXPECT_THAT(refused, HasSubstr("not a ppdev parallel port device (a character "
                                       "device of major 99); not opened"));
        EXPECT_THAT(calls.log, ElementsAre("stat /dev/parport2")) << "nothing opened";
    }
}

// The path may change between its check and its opening (a link pointed elsewhere): the opened
// node must be the one that was checked, or the descriptor is closed with no ioctl on it.
TEST(PpdevAccess, NoIoctlReachesANodeOtherThanTheOneChecked) {
    const NodeStatus checked{S_IFCHR, 99, 2, 6, 40};
    struct Case {
        const char* name;
        NodeStatus opened;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"another device", {S_IFCHR, 1, 5, 6, 41}, "the character device 1:5 now"},
        {"another port's node", {S_IFCHR, 99, 0, 6, 42}, "the character device 99:0 now"},
        {"the same device through another node", {S_IFCHR, 99, 2, 6, 43}, "another node of it now"},
        {"a node of that number on another file system",
         {S_IFCHR, 99, 2, 7, 40},
         "another node of it now"},
        {"a regular file", {S_IFREG, 0, 0, 6, 40}, "a regular file now"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSyscalls calls;
        calls.addParport(2, 0xd010, 7);
        calls.nodes["/dev/parport2"] = checked;
        calls.openedNodes[7] = c.opened;
        const PpdevOpening result = openPpdevNode(calls, "/dev/parport2");
        ASSERT_FALSE(result.opening.ok());
        EXPECT_THAT(refusalLine(result.opening.failure()),
                    HasSubstr("/dev/parport2: changed between its check and its opening (the "
                              "character device 99:2 then, "));
        EXPECT_THAT(refusalLine(result.opening.failure()), HasSubstr(c.says));
        EXPECT_THAT(calls.log,
                    ElementsAre("stat /dev/parport2",
                                "open /dev/parport2 O_RDWR|O_CLOEXEC|O_NONBLOCK|O_NOCTTY",
                                "fstat 7", "close 7"));
    }
    // The node checked and opened is the port the kernel knows by its minor number, whatever
    // the path's name says: parport3's interrupt line is counted on, not parport2's.
    FakeSyscalls calls;
    calls.addParport(2, 0xd010, 7);
    calls.addParport(3, 0xe010, 8);
    calls.nodes["/dev/parport2"] = {S_IFCHR, 99, 3, 6, 44};
    calls.openedNodes[7] = calls.nodes["/dev/parport2"];
    calls.irq(2, "-1\n");
    calls.irq(3, "5\n");
    const PpdevOpening result = openPpdevNode(calls, "/dev/parport2");
    ASSERT_TRUE(result.opening.ok()) << refusalLine(result.opening.failure());
    EXPECT_EQ(result.number, 3u);
    EXPECT_EQ(result.opening.value()->pulseCounting().irq, 5u);
}

TEST(PpdevAccess, TheClaimWaitsNoLongerThanItsBoundAndAClaimGivenUpIsNeverReleased) {
    struct Case {
        const char* name;
        std::function<void(FakeSyscalls&)> arrange;
        bool busy;
        std::chrono::milliseconds waited;
        std::vector<std::string> says;
        std::vector<std::string> calls;  // from the deadline on
    };
    const std::vector<Case> cases{
        {"held for ever: the deadline ends the sleep",
         [](FakeSyscalls& c) { c.claimSleeps = true; },
         true,
         2000ms,
         {"/dev/parport0: PPCLAIM gave up after 2 s", "another program holds the port"},
         {"deadline 2000ms", "PPCLAIM 4", "deadline ended", "close 4"}},
        {"refused at once",
         [](FakeSyscalls& c) { c.ioctlResults[PPCLAIM] = -EBUSY; },
         true,
         0ms,
         {"(EBUSY)", "another program holds the port"},
         {"deadline 2000ms", "PPCLAIM 4", "deadline ended", "close 4"}},
        {"held exclusively by a device the kernel names",
         [](FakeSyscalls& c) {
             c.ioctlResults[PPCLAIM] = -ENXIO;
             c.holder(0, "ppdev0");
         },
         true,
         0ms,
         {"(ENXIO)", "another program holds the port", "ppdev0"},
         {"deadline 2000ms", "PPCLAIM 4", "deadline ended", "close 4"}},
        {"another signal first: claimed again within the same deadline",
         [](FakeSyscalls& c) { c.claimInterruptions = 2; },
         false,
         0ms,
         {},
         {"deadline 2000ms", "PPCLAIM 4", "PPCLAIM 4", "PPCLAIM 4", "deadline ended",
          "PPRSTATUS 4"}},
        {"no deadline can be set: no claim that might sleep for ever",
         [](FakeSyscalls& c) {
             c.claimSleeps = true;
             c.startDeadlineResult = -EAGAIN;
         },
         false,
         0ms,
         {"PPCLAIM's time limit failed", "(EAGAIN)", "PPCLAIM was not tried"},
         {"deadline 2000ms", "close 4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSyscalls calls;
        calls.addParport(0, 0x378, 4);
        c.arrange(calls);

        PpdevOpening result = openPpdev(calls);
        EXPECT_FALSE(calls.sleptForEver) << "PPCLAIM was made without a deadline";
        EXPECT_EQ(fromDeadline(calls), c.calls);
        EXPECT_TRUE(calls.calls("PPRELEASE").empty()) << "the claim was never held";
        EXPECT_EQ(result.busy.has_value(), c.busy);
        if (result.busy) {
            EXPECT_EQ(result.busy->node, "/dev/parport0");
            EXPECT_EQ(result.busy->waited, c.waited);
        }
        for (const std::string& part : c.says) {
            EXPECT_THAT(refusalLine(result.opening.failure()), HasSubstr(part));
        }
        EXPECT_EQ(result.opening.ok(), c.says.empty()) << refusalLine(result.opening.failure());
        result.opening = WayRefusal{"let go", {}, {}, {}};
        EXPECT_TRUE(calls.openFds.empty()) << "the node is closed";
    }
}

TEST(PpdevAccess, TheBoundIsTheCallersAndTheHolderIsReadFromTheKernel) {
    FakeSyscalls calls;
    calls.addParport(3, 0x378, 8);
    calls.claimSleeps = true;
    calls.holder(3, "lp");

    const PpdevOpening result = openPpdev(calls, {}, 150ms);
    ASSERT_TRUE(result.busy);
    EXPECT_EQ(calls.calls("deadline").front(), "deadline 150ms");
    EXPECT_EQ(result.busy->waited, 150ms);
    EXPECT_EQ(result.busy->node, "/dev/parport3");
    EXPECT_EQ(result.busy->holder, "lp");
    EXPECT_THAT(refusalLine(result.opening.failure()), HasSubstr("gave up after 150 ms"));

    calls.holder(3, "none");
    EXPECT_EQ(openPpdev(calls, {}, 150ms).busy->holder, "") << "\"none\": the port is free now";
}

TEST(PpdevAccess, TheKernelsNamesForAHolderAreExplained) {
    struct Case {
        const char* holder;
        const char* says;  // empty: shown as it is
    };
    for (const Case& c : {Case{"lp", "printer driver"}, Case{"lp0", "printer driver"},
                          Case{"ppdev0", "through ppdev"}, Case{"ppdev1a", "through ppdev"},
                          Case{"ppdev", ""}, Case{"lpx", ""}, Case{"parport_pc", ""}}) {
        SCOPED_TRACE(c.holder);
        const std::string text = describeHolder(c.holder);
        EXPECT_EQ(text.rfind(c.holder, 0), 0u) << "the kernel's own name comes first: " << text;
        if (*c.says == '\0') {
            EXPECT_EQ(text, c.holder);
        } else {
            EXPECT_THAT(text, HasSubstr(c.says));
        }
    }
}

// The real deadline, around a call that sleeps until a signal comes (a read of a pipe nobody
// writes, as PPCLAIM sleeps while another program holds the port).
class SleepingClaim final : public FakeSyscalls {
  public:
    SleepingClaim() {
        if (::pipe(m_pipe) != 0) m_pipe[0] = m_pipe[1] = -1;  // the claim then fails with EBADF
    }
    ~SleepingClaim() override {
        ::close(m_pipe[0]);
        ::close(m_pipe[1]);
    }
    base::SystemResult<int> ioctl(int fd, unsigned long request, void* argument) override {
        if (request != PPCLAIM) return FakeSyscalls::ioctl(fd, request, argument);
        log.push_back("PPCLAIM " + std::to_string(fd));
        char byte = 0;
        if (::read(m_pipe[0], &byte, 1) < 0) return base::systemError(errno);
        return 0;
    }
    base::SystemResult<void> startDeadline(std::chrono::milliseconds bound) override {
        return linuxSyscalls().startDeadline(bound);
    }
    bool deadlinePassed() override { return linuxSyscalls().deadlinePassed(); }
    void endDeadline() override { linuxSyscalls().endDeadline(); }

  private:
    int m_pipe[2] = {-1, -1};
};

extern "C" void countAlarm(int) {}

TEST(PpdevAccess, TheRealDeadlineEndsASleepingClaimAndPutsTheSignalStateBack) {
    EXPECT_CHILD_PASSES(runInChild([]() -> std::string {
        // A claim that the deadline does not end would sleep for ever: SIGTERM ends the child.
        sigevent watchdog{};
        watchdog.sigev_notify = SIGEV_SIGNAL;
        watchdog.sigev_signo = SIGTERM;
        timer_t watchdogTimer{};
        itimerspec fiveSeconds{};
        fiveSeconds.it_value.tv_sec = 5;
        if (::timer_create(CLOCK_MONOTONIC, &watchdog, &watchdogTimer) != 0 ||
            ::timer_settime(watchdogTimer, 0, &fiveSeconds, nullptr) != 0) {
            return "SKIP: no timer for the watchdog";
        }
        // What the process had before: a handler of its own that restarts calls, SIGALRM
        // blocked, and an interval timer well in the future.
        struct sigaction own {};
        own.sa_handler = countAlarm;
        own.sa_flags = SA_RESTART;
        sigemptyset(&own.sa_mask);
        sigaddset(&own.sa_mask, SIGUSR1);
        ::sigaction(SIGALRM, &own, nullptr);
        sigset_t alarmOnly;
        sigemptyset(&alarmOnly);
        sigaddset(&alarmOnly, SIGALRM);
        ::sigprocmask(SIG_BLOCK, &alarmOnly, nullptr);
        itimerval later{};
        later.it_value.tv_sec = 100;
        ::setitimer(ITIMER_REAL, &later, nullptr);

        SleepingClaim calls;
        calls.addParport(0, 0x378, 4);
        const auto start = std::chrono::steady_clock::now();
        const PpdevOpening result = openPpdev(calls, {}, 100ms);
        const auto took = std::chrono::steady_clock::now() - start;

        if (!result.busy) return "not given up: " + refusalLine(result.opening.failure());
        if (took < 100ms || took > 1500ms) {
            return "gave up after " +
                   std::to_string(
                       std::chrono::duration_cast<std::chrono::milliseconds>(took).count()) +
                   " ms";
        }
        if (calls.calls("PPCLAIM").size() != 1) return "claimed more than once";
        struct sigaction now {};
        ::sigaction(SIGALRM, nullptr, &now);
        if (now.sa_handler != countAlarm || (now.sa_flags & SA_RESTART) == 0 ||
            sigismember(&now.sa_mask, SIGUSR1) != 1) {
            return "SIGALRM's handler is not the process's own again";
        }
        sigset_t mask;
        ::sigprocmask(SIG_BLOCK, nullptr, &mask);
        if (sigismember(&mask, SIGALRM) != 1) return "SIGALRM is no longer blocked";
        sigset_t pending;
        ::sigpending(&pending);
        if (sigismember(&pending, SIGALRM) == 1) return "a SIGALRM is left pending";
        itimerval timer{};
        ::getitimer(ITIMER_REAL, &timer);
        if (timer.it_value.tv_sec < 90) return "the process's interval timer was changed";
        if (!calls.openFds.empty()) return "the node was not closed";
        return {};
    }));
}

}  // namespace
}  // namespace port
