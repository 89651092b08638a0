// /dev/port: how it is opened and read, and the line each refusal gives.
#include "port/dev_port_access.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fake_syscalls.h"

namespace port {
namespace {

using ::testing::ElementsAre;
using testing::FakeSyscalls;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

TEST(DevPortAccess, OpensReadOnlyAndReadsOneByteAtTheStatusPortOffset) {
    FakeSyscalls calls;
    calls.opens["/dev/port"] = 7;
    calls.status = 0x5A;

    Opening opening = openDevPort(calls, Lockdown::None);
    ASSERT_TRUE(opening.reg) << opening.failure;
    calls.status = 0xA8;
    EXPECT_EQ(opening.reg->read().value, 0xA8);
    EXPECT_EQ(opening.reg->path(), "/dev/port");
    EXPECT_THAT(calls.calls("open"), ElementsAre("open /dev/port O_RDONLY|O_CLOEXEC"));
    EXPECT_THAT(calls.calls("pread"),
                ElementsAre("pread 7 size=1 offset=889", "pread 7 size=1 offset=889"));

    opening.reg.reset();
    EXPECT_TRUE(calls.openFds.empty()) << "the descriptor is closed with the register";
}

TEST(DevPortAccess, EachRefusalNamesThePathTheErrorAndWhy) {
    struct Case {
        int error;
        Lockdown lockdown;
        std::vector<std::string> says;
    };
    const std::vector<Case> cases{
        {EACCES, Lockdown::None, {"Permission denied (EACCES)", "root:kmem"}},
        {EPERM, Lockdown::None, {"Operation not permitted (EPERM)", "CAP_SYS_RAWIO"}},
        {EPERM, Lockdown::Integrity, {"(EPERM)", "locked down (integrity)", "even to root"}},
        {EPERM, Lockdown::Confidentiality, {"locked down (confidentiality)"}},
        {ENOENT, Lockdown::Unknown, {"No such file or directory (ENOENT)"}},
        {ENXIO, Lockdown::None, {"(ENXIO)", "CONFIG_DEVPORT"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says.front());
        FakeSyscalls calls;
        calls.opens["/dev/port"] = -c.error;

        const Opening opening = openDevPort(calls, c.lockdown);
        EXPECT_FALSE(opening.reg);
        EXPECT_THAT(opening.failure, StartsWith("/dev/port: open failed: "));
        for (const std::string& part : c.says) EXPECT_THAT(opening.failure, HasSubstr(part));
        if (c.lockdown == Lockdown::None) {
            EXPECT_THAT(opening.failure, Not(HasSubstr("lock")));
        }
    }
}

TEST(DevPortAccess, AFailingTestReadRefusesTheMethodAndClosesTheNode) {
    struct Case {
        long result;
        const char* says;
    };
    for (const Case& c : {Case{-EIO, "reading offset 0x379 failed: Input/output error (EIO)"},
                          Case{0, "reading offset 0x379 found the end of the file"}}) {
        FakeSyscalls calls;
        calls.opens["/dev/port"] = 3;
        calls.preadResult = [&c] { return c.result; };

        const Opening opening = openDevPort(calls, Lockdown::None);
        EXPECT_FALSE(opening.reg);
        EXPECT_EQ(opening.failure, std::string{"/dev/port: "} + c.says);
        EXPECT_TRUE(calls.openFds.empty());
    }
}

TEST(Lockdown, TheBracketedModeIsInForce) {
    EXPECT_EQ(parseLockdown("[none] integrity confidentiality\n"), Lockdown::None);
    EXPECT_EQ(parseLockdown("none [integrity] confidentiality\n"), Lockdown::Integrity);
    EXPECT_EQ(parseLockdown("none integrity [confidentiality]\n"), Lockdown::Confidentiality);
    EXPECT_EQ(parseLockdown(""), Lockdown::Unknown);

    FakeSyscalls calls;
    EXPECT_EQ(readLockdown(calls), Lockdown::Unknown) << "no securityfs: not known";
    calls.lockdown("integrity");
    EXPECT_EQ(readLockdown(calls), Lockdown::Integrity);
}

}  // namespace
}  // namespace port
