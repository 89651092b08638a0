// Start-up: the first working method is installed for _inp, refusals make one message, and
// privileges are dropped either way.
#include "port/status_port.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fake_syscalls.h"

namespace port {
namespace {

using testing::FakePrivilegeCalls;
using testing::FakeSyscalls;
using ::testing::HasSubstr;
using ::testing::Not;

class OpenStatusPort : public ::testing::Test {
  protected:
    OpenStatusPort() { privileges.caps = {~0ULL >> 23, ~0ULL >> 23, 0}; }
    void TearDown() override { installReader(nullptr); }

    // The system of a user with no access: every method refused.
    void refuseEverything() {
        calls.opens["/dev/port"] = -EACCES;
        calls.iopermResult = -EPERM;
        calls.addParport(0, 0x378, -EACCES);
    }
    StatusPortAccess open() {
        return openStatusPort(calls, privileges,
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
    EXPECT_EQ(_inp(kStatusPort), kReadFailed) << "nothing is installed";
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

TEST_F(OpenStatusPort, TheFirstMethodThatWorksIsInstalledAndTheRestAreNotTried) {
    calls.opens["/dev/port"] = 9;
    calls.addParport(0, 0x378, 4);
    calls.status = 0xC8;
    {
        const StatusPortAccess access = open();
        ASSERT_TRUE(access.ok()) << access.message();
        EXPECT_EQ(access.method(), "/dev/port");
        EXPECT_EQ(_inp(kStatusPort), 0xC8);
        EXPECT_TRUE(calls.calls("ioperm").empty());
        EXPECT_TRUE(calls.calls("open /dev/parport").empty());
        EXPECT_TRUE(privilegesDropped());
    }
    EXPECT_EQ(_inp(kStatusPort), kReadFailed) << "the ended access is uninstalled";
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
        EXPECT_EQ(_inp(kStatusPort), 0x38);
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
    EXPECT_EQ(_inp(kStatusPort), kReadFailed);
    EXPECT_TRUE(calls.openFds.empty()) << "the opened port is not kept";
}

TEST_F(OpenStatusPort, ReadFailuresAfterStartUpGoToTheSinkOnce) {
    calls.opens["/dev/port"] = 9;
    const StatusPortAccess access = open();
    ASSERT_TRUE(access.ok());
    calls.preadResult = [] { return -EIO; };
    EXPECT_EQ(_inp(kStatusPort), kReadFailed);
    EXPECT_EQ(_inp(kStatusPort), kReadFailed);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0],
                HasSubstr("/dev/port: reading offset 0x379 failed: Input/output error (EIO)"));
}

}  // namespace
}  // namespace port
