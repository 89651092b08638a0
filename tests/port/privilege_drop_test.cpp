// SPDX-License-Identifier: MIT
// The privilege drop: its order and its failures at the system-call seam, and on the real process
// (in forked children) that nothing is left afterwards while the opened port keeps working.
#include "port/privilege_drop.h"
#include "port/refusal_writer.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>

#include "child_process.h"
#include "fake_syscalls.h"
#include "port/dev_port_access.h"
#include "port/errno_text.h"
#include "port/syscalls.h"
#include "port_file.h"

namespace port {
namespace {

using testing::FakePrivilegeCalls;
using ::testing::HasSubstr;
using testing::processStatus;
using testing::runInChild;

constexpr std::uint64_t kAllCapabilities = (std::uint64_t{1} << 41) - 1;

std::size_t position(const std::vector<std::string>& log, const std::string& call) {
    return static_cast<std::size_t>(std::find(log.begin(), log.end(), call) - log.begin());
}

TEST(PrivilegeDrop, ASetUserIdStartEndsAsTheRealUserWithNothingLeft) {
    FakePrivilegeCalls calls;
    calls.uids = {1000, 0, 0};
    calls.gids = {100, 0, 0};
    calls.caps = {kAllCapabilities, kAllCapabilities, 0};
    calls.ambient = 1;

    const DropResult result = dropPrivileges(calls);
    ASSERT_TRUE(result.ok()) << result.failure().words;
    EXPECT_EQ(calls.uids.real, 1000u);
    EXPECT_EQ(calls.uids.effective, 1000u);
    EXPECT_EQ(calls.uids.saved, 1000u);
    EXPECT_EQ(calls.gids.effective, 100u);
    EXPECT_EQ(calls.gids.saved, 100u);
    EXPECT_EQ(calls.caps.effective | calls.caps.permitted | calls.caps.inheritable, 0u);
    EXPECT_EQ(calls.bounding, 0u);
    EXPECT_EQ(calls.ambient, 0u);
    EXPECT_TRUE(calls.noNewPrivs);
    // The group can only change while the user id still allows it; capabilities go last because
    // moving the effective uid back to 0 would refill them.
    EXPECT_LT(position(calls.log, "setresgid"), position(calls.log, "setresuid"));
    EXPECT_LT(position(calls.log, "setresuid"), position(calls.log, "capset"));
}

TEST(PrivilegeDrop, WithoutCapSetpcapTheBoundingSetStaysAndTheDropStillSucceeds) {
    FakePrivilegeCalls calls;
    calls.setpcap = false;
    const DropResult result = dropPrivileges(calls);
    EXPECT_TRUE(result.ok()) << result.failure().words;
    EXPECT_EQ(calls.bounding, kAllCapabilities);
    EXPECT_TRUE(calls.noNewPrivs);
}

TEST(PrivilegeDrop, EveryFailingStepIsAnErrorThatNamesIt) {
    struct Case {
        const char* name;
        std::function<void(FakePrivilegeCalls&)> arrange;
        std::string says;
    };
    const std::vector<Case> cases{
        {"setresgid refused",
         [](FakePrivilegeCalls& c) {
             c.gids = {100, 0, 0};
             c.fail["setresgid"] = EPERM;
         },
         "setresgid(100/100/100) failed: Operation not permitted (EPERM)"},
        {"setresuid refused",
         [](FakePrivilegeCalls& c) {
             c.uids = {1000, 0, 0};
             c.fail["setresuid"] = EAGAIN;
         },
         "setresuid(1000/1000/1000) failed: Resource temporarily unavailable (EAGAIN)"},
        {"ids do not stick",
         [](FakePrivilegeCalls& c) {
             c.uids = {1000, 0, 0};
             c.idsStick = false;
         },
         "setresuid(1000/1000/1000) did not stick: the user ids are 1000/0/0"},
        {"capset refused", [](FakePrivilegeCalls& c) { c.fail["capset"] = EPERM; },
         "capset (clearing every capability) failed: Operation not permitted (EPERM)"},
        {"capabilities stay",
         [](FakePrivilegeCalls& c) {
             c.caps = {0x20000, 0x20000, 0};
             c.capsStick = false;
         },
         "capabilities are still set after capset: effective 0x20000, permitted 0x20000"},
        {"ambient refused",
         [](FakePrivilegeCalls& c) { c.fail["prctl:" + std::to_string(PR_CAP_AMBIENT)] = EPERM; },
         "prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL) failed: Operation not permitted (EPERM)"},
        {"no_new_privs refused",
         [](FakePrivilegeCalls& c) {
             c.fail["prctl:" + std::to_string(PR_SET_NO_NEW_PRIVS)] = EINVAL;
         },
         "prctl(PR_SET_NO_NEW_PRIVS) failed: Invalid argument (EINVAL)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePrivilegeCalls calls;
        c.arrange(calls);
        const DropResult result = dropPrivileges(calls);
        EXPECT_FALSE(result.ok());
        EXPECT_THAT(result.failure().words, HasSubstr(c.says));
        EXPECT_THAT(dropRefusal(result.failure(), "quorin-watch"),
                    HasSubstr("quorin-watch never runs with more rights"));
    }
}

TEST(PrivilegeDrop, AKernelWithoutAnAmbientSetIsNoFailure) {
    FakePrivilegeCalls calls;
    calls.fail["prctl:" + std::to_string(PR_CAP_AMBIENT)] = EINVAL;
    EXPECT_TRUE(dropPrivileges(calls).ok());
}

// The checks the real process must pass once the drop is done; "" when all hold.
std::string nothingLeft(bool boundingMustBeEmpty) {
    auto status = processStatus();
    for (const char* set : {"CapEff", "CapPrm", "CapInh", "CapAmb"}) {
        if (status[set] != "0000000000000000") return std::string{set} + " is " + status[set];
    }
    if (boundingMustBeEmpty && status["CapBnd"] != "0000000000000000") {
        return "CapBnd is " + status["CapBnd"];
    }
    if (status["NoNewPrivs"] != "1") return "NoNewPrivs is " + status["NoNewPrivs"];
    // And the kernel agrees: a capability cannot be raised again.
    CapabilitySets raise{0, std::uint64_t{1} << CAP_SYS_RAWIO, 0};
    if (const base::SystemResult<void> r = linuxPrivilegeCalls().capset(raise);
        r || r.failure().code != EPERM) {
        return "raising CAP_SYS_RAWIO again was not refused with EPERM";
    }
    return {};
}

bool haveCapability(int cap) {
    const base::SystemResult<CapabilitySets> sets = linuxPrivilegeCalls().capget();
    return sets && (sets->effective >> cap & 1) != 0;
}

TEST(PrivilegeDropOnThisProcess, LeavesNoCapabilityAndSetsNoNewPrivs) {
    EXPECT_CHILD_PASSES(runInChild([] {
        const bool couldShrinkBounding = haveCapability(CAP_SETPCAP);
        const DropResult result = dropPrivileges(linuxPrivilegeCalls());
        if (!result.ok()) return result.failure().words;
        return nothingLeft(couldShrinkBounding);
    }));
}

TEST(PrivilegeDropOnThisProcess, ASetUserIdRootStartGoesBackToTheRealUser) {
    EXPECT_CHILD_PASSES(runInChild([]() -> std::string {
        if (::geteuid() != 0 || !haveCapability(CAP_SETUID)) return "SKIP: needs root";
        // The credentials of a set-user-id-root program started by nobody (65534).
        if (::setresgid(65534, 0, 0) != 0 || ::setresuid(65534, 0, 0) != 0) {
            return "arranging the set-user-id start: " + describeErrno(errno);
        }
        const DropResult result = dropPrivileges(linuxPrivilegeCalls());
        if (!result.ok()) return result.failure().words;
        auto status = processStatus();
        if (status["Uid"] != "65534\t65534\t65534\t65534") return "Uid is " + status["Uid"];
        if (status["Gid"] != "65534\t65534\t65534\t65534") return "Gid is " + status["Gid"];
        return nothingLeft(true);
    }));
}

// A file only a privileged process may open, holding a status byte at 0x379.
class PrivilegedFile : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(::chmod(file_.path().c_str(), 0), 0); }
    testing::PortFile file_{0x6C};
};

TEST_F(PrivilegedFile, AnOpenedPortDescriptorKeepsReadingAfterTheDrop) {
    const std::string path = file_.path();
    EXPECT_CHILD_PASSES(runInChild([path]() -> std::string {
        if (!haveCapability(CAP_DAC_OVERRIDE)) return "SKIP: needs CAP_DAC_OVERRIDE";
        WayResult opening = openDevPort(linuxSyscalls(), Lockdown::None, path);
        if (!opening.ok()) return refusalLine(opening.failure());
        const DropResult result = dropPrivileges(linuxPrivilegeCalls());
        if (!result.ok()) return result.failure().words;
        if (const int fd = ::open(path.c_str(), O_RDONLY); fd >= 0 || errno != EACCES) {
            return "opening again after the drop should be refused";
        }
        const RegisterRead read = opening.value()->read();
        if (!read || *read != 0x6C)
            return "read after the drop: " + opening.value()->describeFailure(read.failure());
        return {};
    }));
}

TEST(PrivilegeDropOnThisProcess, IopermPermissionOutlivesTheDrop) {
    EXPECT_CHILD_PASSES(runInChild([]() -> std::string {
        Syscalls& calls = linuxSyscalls();
        if (const base::SystemResult<void> r = calls.ioperm(0x379, 1, true); !r) {
            return "SKIP: ioperm is not available here: " + describeErrno(r.failure().code);
        }
        const DropResult result = dropPrivileges(linuxPrivilegeCalls());
        if (!result.ok()) return result.failure().words;
        calls.inb(0x379);  // faults (the child dies of SIGSEGV) if the permission went away
        if (const base::SystemResult<void> r = calls.ioperm(0x379, 1, true);
            r || r.failure().code != EPERM) {
            return "asking again after the drop should be refused with EPERM";
        }
        return {};
    }));
}

// Which capabilities the passive paths need, on a system where they exist. Run as root, each row
// keeps only the listed capabilities (and, for uid 65534, also leaves root) before trying.
TEST(LeastCapability, CapSysRawioOpensThePassivePaths) {
    struct Row {
        const char* name;
        unsigned uid;
        std::uint64_t caps;
        bool devPort;  // else ioperm
        int expected;  // 0 or the errno
    };
    constexpr std::uint64_t rawio = std::uint64_t{1} << CAP_SYS_RAWIO;
    constexpr std::uint64_t readSearch = std::uint64_t{1} << CAP_DAC_READ_SEARCH;
    const Row rows[] = {
        {"root with cap_sys_rawio: /dev/port", 0, rawio, true, 0},
        {"root without it: /dev/port", 0, 0, true, EPERM},
        // /dev/port is root:kmem 0640: another user also needs read permission on the node.
        {"user with cap_sys_rawio: /dev/port", 65534, rawio, true, EACCES},
        {"user with cap_sys_rawio,cap_dac_read_search: /dev/port", 65534, rawio | readSearch, true,
         0},
        {"user with cap_sys_rawio: ioperm", 65534, rawio, false, 0},
        {"user without it: ioperm", 65534, 0, false, EPERM},
    };
    const bool devPortOpens = [] {
        const int fd = ::open("/dev/port", O_RDONLY | O_CLOEXEC);
        if (fd >= 0) ::close(fd);
        return fd >= 0;
    }();
    const bool iopermWorks = [] {
        return runInChild([] { return linuxSyscalls().ioperm(0x379, 1, true) ? "" : "no"; })
            .text.empty();
    }();
    if (::geteuid() != 0 || (!devPortOpens && !iopermWorks)) {
        GTEST_SKIP() << "needs root and a kernel with /dev/port or ioperm";
    }
    for (const Row& row : rows) {
        if (row.devPort ? !devPortOpens : !iopermWorks) continue;
        SCOPED_TRACE(row.name);
        const testing::ChildVerdict verdict = runInChild([row]() -> std::string {
            PrivilegeCalls& privileges = linuxPrivilegeCalls();
            if (row.uid != 0) {
                if (!privileges.prctl(PR_SET_KEEPCAPS, 1) ||
                    !privileges.setresuid({row.uid, row.uid, row.uid})) {
                    return "leaving root: " + describeErrno(errno);
                }
            }
            if (const base::SystemResult<void> r = privileges.capset({row.caps, row.caps, 0}); !r) {
                return "capset: " + describeErrno(r.failure().code);
            }
            int result = 0;
            if (row.devPort) {
                const base::SystemResult<int> fd =
                    linuxSyscalls().open("/dev/port", O_RDONLY | O_CLOEXEC);
                result = fd ? 0 : fd.failure().code;
            } else {
                const base::SystemResult<void> granted = linuxSyscalls().ioperm(0x379, 1, true);
                result = granted ? 0 : granted.failure().code;
            }
            return result == row.expected
                       ? ""
                       : "got " + (result == 0 ? "success" : describeErrno(result));
        });
        EXPECT_TRUE(verdict.finished) << verdict.text;
        EXPECT_EQ(verdict.text, "");
    }
}

}  // namespace
}  // namespace port
