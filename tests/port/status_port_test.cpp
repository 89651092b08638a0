// SPDX-License-Identifier: MIT
// Start-up: the first working method is installed for _inp, refusals make one message, and
// privileges are dropped either way.
#include "port/status_port.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/ioctl.h>
#include <sys/stat.h>

#include <linux/ppdev.h>

#include <functional>

#include "base/parallel_port.h"
#include "fake_syscalls.h"

namespace port {
namespace {

using testing::FakePrivilegeCalls;
using testing::FakeSyscalls;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr std::uint64_t kNetBindService = std::uint64_t{1} << 10;
constexpr std::uint64_t kEveryCapability = ~0ULL >> 23;  // 0..40
constexpr std::uint64_t kRawio = std::uint64_t{1} << 17;

class OpenStatusPort : public ::testing::Test {
  protected:
    OpenStatusPort() { privileges.caps = {~0ULL >> 23, ~0ULL >> 23, 0}; }
    void TearDown() override { installReader(nullptr); }

    // The system of a user with no access: every method refused. The process holds one
    // capability that none of the ways needs, so the drop still has something to clear.
    void refuseEverything() {
        privileges.caps = {kNetBindService, kNetBindService, 0};
        calls.opens["/dev/port"] = -EACCES;
        calls.iopermResult = -EPERM;
        calls.addParport(0, 0x378, -EACCES);
    }
    StatusPortAccess open() {
        return openStatusPort({}, {calls, privileges},
                              [this](const std::string& l) { lines.push_back(l); });
    }
    bool privilegesDropped() const {
        return privileges.caps.effective == 0 && privileges.caps.permitted == 0 &&
               privileges.noNewPrivs;
    }

    FakeSyscalls calls;
    FakePrivilegeCalls privileges;
    std::vector<std::string> lines;
};

TEST_F(OpenStatusPort, WhenEveryMethodIsRefusedOneMessageNamesEachPathAndHowToGrantAccess) {
    refuseEverything();
    const StatusPortAccess access = open();

    ASSERT_FALSE(access.ok());
    EXPECT_EQ(_inp(base::kLpt1Status), kReadFailed) << "nothing is installed";
    const std::string& message = access.message();
    EXPECT_THAT(message, HasSubstr("/dev/port: open failed: Permission denied (EACCES)"));
#if QUORIN_PORT_HAVE_IOPERM
    EXPECT_THAT(message, HasSubstr("ioperm(0x379): Operation not permitted (EPERM)"));
#endif
    EXPECT_THAT(message, HasSubstr("/dev/parport0: open failed: Permission denied (EACCES)"));
    EXPECT_LT(message.find("/dev/port:"), message.find("/dev/parport0:")) << "in the order tried";
    EXPECT_THAT(message, HasSubstr("join group lp"));
    EXPECT_THAT(message, HasSubstr("log out and in"));
    EXPECT_THAT(message, HasSubstr("sudo setcap cap_sys_rawio+ep /usr/local/bin/quorin"));
    EXPECT_THAT(message, HasSubstr("run quorin as root"));
    EXPECT_THAT(message, HasSubstr("lockdown"));
    EXPECT_TRUE(privilegesDropped()) << "no GUI may run privileged, not even the error box";
    EXPECT_TRUE(lines.empty()) << "start-up prints nothing itself";
}

TEST_F(OpenStatusPort, UnderLockdownTheMessageSaysItRefusesTheRawPathsEvenToRoot) {
    refuseEverything();
    calls.lockdown("integrity");
    calls.opens["/dev/port"] = -EPERM;

    const StatusPortAccess access = open();
    ASSERT_FALSE(access.ok());
    EXPECT_THAT(access.message(),
                HasSubstr("/dev/port: open failed: Operation not permitted (EPERM); "
                          "the kernel is locked down (integrity)"));
    EXPECT_THAT(access.message(), HasSubstr("lockdown refuses /dev/port and ioperm even to root, "
                                            "so only ppdev can work"));
}

// The refusal's word on lockdown follows what the kernel says of it: on, off, or nothing.
TEST_F(OpenStatusPort, TheRefusalSaysWhetherLockdownIsOn) {
    struct Case {
        const char* name;
        const char* mode;  // what the lockdown file names; nullptr: the file cannot be read
        const char* says;
        std::vector<std::string> never;
    };
    const std::vector<Case> cases{
        {"on", "integrity", "The kernel is locked down (integrity)", {"lockdown is off"}},
        {"off",
         "none",
         "Kernel lockdown is off (/sys/kernel/security/lockdown says none), so it is not what "
         "refused the ways above.",
         {"even to root", "locked down"}},
        {"unreadable",
         nullptr,
         "Kernel lockdown (integrity or confidentiality, in /sys/kernel/security/lockdown) "
         "refuses /dev/port and ioperm even to root",
         {"lockdown is off", "locked down ("}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls = {};
        privileges = {};
        refuseEverything();
        if (c.mode != nullptr) calls.lockdown(c.mode);
        if (c.mode != nullptr && std::string{c.mode} != "none") calls.opens["/dev/port"] = -EPERM;

        const StatusPortAccess access = open();
        ASSERT_FALSE(access.ok());
        EXPECT_THAT(access.message(), HasSubstr(c.says));
        for (const std::string& part : c.never) {
            EXPECT_THAT(access.message(), Not(HasSubstr(part)));
        }
    }
}

TEST_F(OpenStatusPort, TheFirstMethodThatWorksIsInstalledAndTheRestAreNotTried) {
    calls.opens["/dev/port"] = 9;
    calls.addParport(0, 0x378, 4);
    calls.status = 0xC8;
    {
        const StatusPortAccess access = open();
        ASSERT_TRUE(access.ok()) << access.message();
        EXPECT_EQ(access.method(), "/dev/port");
        EXPECT_EQ(_inp(base::kLpt1Status), 0xC8);
        EXPECT_TRUE(calls.calls("ioperm").empty());
        EXPECT_TRUE(calls.calls("open /dev/parport").empty());
        EXPECT_TRUE(privilegesDropped());
    }
    EXPECT_EQ(_inp(base::kLpt1Status), kReadFailed) << "the ended access is uninstalled";
    EXPECT_TRUE(calls.openFds.empty());
}

TEST_F(OpenStatusPort, PpdevIsReachedWhenTheRawPathsAreRefused) {
    refuseEverything();
    calls.opens["/dev/parport0"] = 4;
    calls.status = 0x38;
    {
        const StatusPortAccess access = open();
        ASSERT_TRUE(access.ok()) << access.message();
        EXPECT_EQ(access.method(), "/dev/parport0");
        EXPECT_EQ(_inp(base::kLpt1Status), 0x38);
    }
    EXPECT_EQ(calls.calls("PPRELEASE").size(), 1u);
}

TEST_F(OpenStatusPort, AFailedDropStopsTheProgramEvenThoughThePortOpened) {
    calls.opens["/dev/port"] = 9;
    privileges.fail["capset"] = EPERM;

    const StatusPortAccess access = open();
    ASSERT_FALSE(access.ok());
    EXPECT_THAT(access.message(), HasSubstr("cannot drop its privileges: capset (clearing every "
                                            "capability) failed: Operation not permitted (EPERM)"));
    EXPECT_THAT(access.message(), Not(HasSubstr("Tried, in this order")));
    EXPECT_EQ(_inp(base::kLpt1Status), kReadFailed);
    EXPECT_TRUE(calls.openFds.empty()) << "the opened port is not kept";
}

TEST_F(OpenStatusPort, ReadFailuresAfterStartUpGoToTheSinkOnce) {
    calls.opens["/dev/port"] = 9;
    const StatusPortAccess access = open();
    ASSERT_TRUE(access.ok());
    calls.preadResult = [] { return -EIO; };
    EXPECT_EQ(_inp(base::kLpt1Status), kReadFailed);
    EXPECT_EQ(_inp(base::kLpt1Status), kReadFailed);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0],
                HasSubstr("/dev/port: reading offset 0x379 failed: Input/output error (EIO)"));
}

TEST_F(OpenStatusPort, APortAnotherProgramHoldsGivesOneMessageNamingThePortTheHolderAndWhatToDo) {
    struct Case {
        const char* name;
        std::function<void(FakeSyscalls&)> arrange;
        std::vector<std::string> says;
        std::vector<std::string> never;
    };
    const std::vector<Case> cases{
        {"held by a ppdev program, the claim given up",
         [](FakeSyscalls& c) {
             c.claimSleeps = true;
             c.holder(0, "ppdev0");
         },
         {"ppdev0", "a program using the port through ppdev", "waited 2 s"},
         {"does not say which"}},
        {"held by the printer driver",
         [](FakeSyscalls& c) {
             c.claimSleeps = true;
             c.holder(0, "lp");
         },
         {"the kernel names its holder lp", "printer driver", "waited 2 s"},
         {}},
        {"the kernel names no holder any more",
         [](FakeSyscalls& c) {
             c.claimSleeps = true;
             c.holder(0, "none");
         },
         {"the kernel does not say which", "waited 2 s"},
         {"names its holder"}},
        {"no holder file, refused at once",
         [](FakeSyscalls& c) { c.ioctlResults[PPCLAIM] = -EBUSY; },
         {"the kernel does not say which", "(EBUSY)"},
         {"waited", "names its holder"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls = {};
        lines.clear();
        refuseEverything();
        calls.opens["/dev/parport0"] = 4;
        c.arrange(calls);

        const StatusPortAccess access = open();
        ASSERT_FALSE(access.ok());
        const std::string& message = access.message();
        for (const char* part : {"/dev/parport0", "base 0x378", "in use by another program",
                                 "close the program that holds the port", "stop the print service",
                                 "start quorin again", "Tried, in this order",
                                 "/dev/port: open failed: Permission denied (EACCES)"}) {
            EXPECT_THAT(message, HasSubstr(part));
        }
        for (const std::string& part : c.says) EXPECT_THAT(message, HasSubstr(part));
        for (const std::string& part : c.never) EXPECT_THAT(message, Not(HasSubstr(part)));
        EXPECT_LT(message.find("in use"), message.find("Tried")) << "the busy port comes first";
        EXPECT_THAT(message, Not(HasSubstr("join group lp"))) << "ppdev opened: the user has it";
        EXPECT_EQ(message.find("quorin:"), 0u);
        EXPECT_EQ(message.find("quorin:", 1), std::string::npos) << "one message";
        EXPECT_TRUE(calls.openFds.empty());
        EXPECT_TRUE(calls.calls("PPRELEASE").empty());
        EXPECT_TRUE(privilegesDropped());
    }
}

TEST_F(OpenStatusPort, WithoutAPortAt0x378TheMessageListsThePortsTheSystemHas) {
    calls.opens["/dev/port"] = -EACCES;
    calls.iopermResult = -EPERM;
    calls.addParport(0, 0xd010, 4);
    calls.addParport(1, 0x278, 5);
    calls.fileErrors["/proc/sys/dev/parport/parport1/base-addr"] = EACCES;
    calls.addParport(2, 0, 6);  // a USB adapter (uss720): no I/O ports

    const StatusPortAccess access = open();
    ASSERT_FALSE(access.ok());
    const std::string& message = access.message();
    EXPECT_THAT(message, HasSubstr("no parallel port at base 0x378"));
    EXPECT_THAT(message, HasSubstr("at base 0x378, where quorin looks for LPT1."));
    // Each with the exact command that reads it; the base only where the kernel gives it.
    EXPECT_THAT(message, HasSubstr("parport0 (/dev/parport0) at 0xd010: read it with quorin "
                                   "--device /dev/parport0 or quorin --base 0xd010\n"));
    EXPECT_THAT(message, HasSubstr("parport1 (/dev/parport1) at unknown base (Permission denied "
                                   "(EACCES)): read it with quorin --device /dev/parport1\n"));
    EXPECT_THAT(message, HasSubstr("parport2 (/dev/parport2) (a USB adapter without I/O ports): "
                                   "read it with quorin --device /dev/parport2\n"));
    EXPECT_THAT(message, Not(HasSubstr("--base 0x0"))) << "a USB adapter has no base to read at";
    EXPECT_THAT(message, Not(HasSubstr("To allow it"))) << "no access puts a port at 0x378";
    EXPECT_THAT(message, Not(HasSubstr("setcap")));
    EXPECT_TRUE(calls.calls("open /dev/parport").empty());
}

// Each refusal's advice fits the error it follows and what the process already holds.
TEST_F(OpenStatusPort, TheAdviceLeavesOutWhatCannotHelpAndWhatTheProcessHolds) {
    struct Case {
        const char* name;
        std::function<void(FakeSyscalls&, FakePrivilegeCalls&)> arrange;
        std::vector<std::string> says;
        std::vector<std::string> never;
    };
    const std::vector<Case> cases{
        {"a user with nothing",
         [](FakeSyscalls&, FakePrivilegeCalls&) {},
         {"join group lp", "sudo setcap cap_sys_rawio+ep", "run quorin as root",
          "Strobe, AutoFd, nInit, SelectIn at 0x37A", "idle state",
          "the /dev/port and ioperm ways only read"},
         {"holds CAP_SYS_RAWIO", "is in group lp"}},
        {"a member of lp",
         [](FakeSyscalls&, FakePrivilegeCalls& p) {
             p.groups = {24, 7};
         },
         {"the process is in group lp", "ls -l /dev/parport0", "sudo setcap", "run quorin as root"},
         {"join group lp", "adduser"}},
        {"lp as the effective group (set-group-id lp)",
         [](FakeSyscalls&, FakePrivilegeCalls& p) {
             p.gids = {1000, 7, 7};
         },
         {"the process is in group lp"},
         {"join group lp"}},
        {"a user holding CAP_SYS_RAWIO",
         [](FakeSyscalls& c, FakePrivilegeCalls& p) {
             p.caps = {kRawio, kRawio, 0};
             c.opens["/dev/port"] = -EPERM;
         },
         {"/dev/port: open failed: Operation not permitted (EPERM); the process holds "
          "CAP_SYS_RAWIO",
          "ioperm(0x379): Operation not permitted (EPERM); the process holds CAP_SYS_RAWIO",
          "join group lp", "run quorin as root"},
         {"setcap", "it needs the capability"}},
        {"root",
         [](FakeSyscalls&, FakePrivilegeCalls& p) {
             p.uids = {0, 0, 0};
             p.caps = {kEveryCapability, kEveryCapability, 0};
         },
         {"already holds what each way needs"},
         {"run quorin as root", "setcap", "join group lp", "To allow it"}},
        {"root on a kernel without ioperm or /dev/port",
         [](FakeSyscalls& c, FakePrivilegeCalls& p) {
             p.uids = {0, 0, 0};
             p.caps = {kEveryCapability, kEveryCapability, 0};
             c.opens["/dev/port"] = -ENOENT;
             c.iopermResult = -ENOSYS;
         },
         {"ioperm(0x379): Function not implemented (ENOSYS); this kernel was built without "
          "ioperm",
          "/dev/port and ppdev remain", "neither /dev/port nor ioperm"},
         {"run quorin as root", "setcap", "it needs the capability", "CAP_SYS_RAWIO"}},
        {"a user on a kernel without ioperm",
         [](FakeSyscalls& c, FakePrivilegeCalls&) { c.iopermResult = -ENOSYS; },
         {"/dev/port and ppdev remain",
          "sudo setcap cap_sys_rawio,cap_dac_read_search+ep /usr/local/bin/quorin",
          "run quorin as root"},
         {"all ioperm needs", "ioperm(0x379): Function not implemented (ENOSYS); it needs"}},
        {"a user on a kernel without ioperm or /dev/port",
         [](FakeSyscalls& c, FakePrivilegeCalls&) {
             c.opens["/dev/port"] = -ENOENT;
             c.iopermResult = -ENOSYS;
         },
         {"join group lp", "run quorin as root", "only ppdev can work"},
         {"setcap"}},
        {"under lockdown",
         [](FakeSyscalls& c, FakePrivilegeCalls&) {
             c.lockdown("confidentiality");
             c.opens["/dev/port"] = -EPERM;
         },
         {"join group lp", "only ppdev can work"},
         {"setcap"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls = {};
        privileges = {};
        refuseEverything();
        c.arrange(calls, privileges);

        const StatusPortAccess access = open();
        ASSERT_FALSE(access.ok());
        for (const std::string& part : c.says) EXPECT_THAT(access.message(), HasSubstr(part));
        for (const std::string& part : c.never) {
            EXPECT_THAT(access.message(), Not(HasSubstr(part)));
        }
    }
}

// quorin asked for another port: the installed reader reads that port's status register, and
// the window is told its name and register.
TEST_F(OpenStatusPort, AnotherPortIsReadAtItsStatusRegisterAndNamedAsTheKernelListsIt) {
    struct Case {
        const char* name;
        PortRequest request;
        bool listed;               // parport1 at 0xe010 in /proc/sys/dev/parport
        const char* shownName;     // what the window names it
        std::uint16_t statusPort;  // what it reads, and the window shows
    };
    const std::vector<Case> cases = {
        {"LPT1", {}, true, "LPT1", 0x379},
        {"a base the kernel lists",
         {PortRequest::Kind::Base, 0xe010, ""},
         true,
         "parport1",
         0xe011},
        {"a base it does not list", {PortRequest::Kind::Base, 0xe010, ""}, false, "0xE010", 0xe011},
        {"a listed node",
         {PortRequest::Kind::Device, 0x378, "/dev/parport1"},
         true,
         "parport1",
         0xe011},
        {"an unlisted node",
         {PortRequest::Kind::Device, 0x378, "/dev/parport1"},
         false,
         "parport1",
         0},
        // A node is the port of its minor number, whatever its name says: named and read so.
        {"a node named for another port",
         {PortRequest::Kind::Device, 0x378, "/dev/parport7"},
         true,
         "parport1",
         0xe011},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSyscalls fresh;
        fresh.opens["/dev/port"] = 5;
        fresh.status = 0x58;
        if (c.listed) {
            fresh.addParport(1, 0xe010, 7);
        } else {
            fresh.opens["/dev/parport1"] = 7;
        }
        if (c.request.device == "/dev/parport7") {
            fresh.opens["/dev/parport7"] = 8;
            fresh.nodes["/dev/parport7"] = {S_IFCHR, 99, 1, 6, 1234};
        }
        FakePrivilegeCalls held;
        const StatusPortAccess access =
            openStatusPort(c.request, {fresh, held}, [](const std::string&) {});
        ASSERT_TRUE(access.ok()) << access.message();
        EXPECT_EQ(installedPort().name, c.shownName);
        EXPECT_EQ(installedPort().statusPort, c.statusPort);
        EXPECT_EQ(_inp(c.statusPort), 0x58);
        if (c.statusPort != 0x379) {
            EXPECT_EQ(_inp(0x379), kReadFailed) << "only the opened register is open";
        }
    }
    EXPECT_EQ(installedPort().name, "LPT1") << "the last access gone, nothing is installed";
}

// As quorin-watch: with more privilege than its user, quorin reads LPT1 only, and a request for
// another port is the command line's mistake (status 2), refused before anything is opened.
TEST_F(OpenStatusPort, AnElevatedStartRefusesAnotherPortWithStatusTwo) {
    for (const auto& [request, option] : std::vector<std::pair<PortRequest, std::string>>{
             {{PortRequest::Kind::Base, 0xe010, ""}, "--base"},
             {{PortRequest::Kind::Device, 0x378, "/dev/parport1"}, "--device"}}) {
        FakeSyscalls fresh;
        fresh.opens["/dev/port"] = 5;
        fresh.addParport(1, 0xe010, 7);
        FakePrivilegeCalls elevated;
        elevated.secure = true;
        elevated.uids = {1000, 0, 0};
        elevated.caps = {kRawio, kRawio, 0};
        const StatusPortAccess access =
            openStatusPort(request, {fresh, elevated}, [](const std::string&) {});
        ASSERT_FALSE(access.ok()) << option;
        EXPECT_EQ(access.exitStatus(), 2) << option;
        EXPECT_EQ(access.message(),
                  "quorin: " + option +
                      " not while running with elevated privilege (set-user-id, set-group-id or "
                      "file capabilities): so started, quorin reads LPT1 (0x379) only, through a "
                      "port reader process of its own. Start a copy without that privilege, as a "
                      "user who may open the port (a user in group lp reads ppdev: --device "
                      "/dev/parport0).\n");
        EXPECT_TRUE(fresh.calls("open").empty()) << fresh.calls("open").front();
        EXPECT_EQ(elevated.caps.effective, 0U) << option << ": privileges dropped all the same";
    }
}

}  // namespace
}  // namespace port
