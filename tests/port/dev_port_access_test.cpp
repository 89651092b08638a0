// SPDX-License-Identifier: MIT
// /dev/port: how it is opened and read, and the line each refusal gives.
#include "port/dev_port_access.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "child_process.h"
#include "fake_syscalls.h"
#include "port_file.h"

namespace port {
namespace {

using ::testing::ElementsAre;
using testing::FakeSyscalls;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::runInChild;
using ::testing::StartsWith;

TEST(DevPortAccess, OpensReadOnlyAndReadsOneByteAtTheStatusPortOffset) {
    FakeSyscalls calls;
    calls.opens["/dev/port"] = 7;
    calls.status = 0x5A;

    WayResult opening = openDevPort(calls, Lockdown::None);
    ASSERT_TRUE(opening.ok()) << refusalLine(opening.failure());
    calls.status = 0xA8;
    EXPECT_EQ(opening.value()->read().value(), 0xA8);
    EXPECT_EQ(opening.value()->path(), "/dev/port");
    EXPECT_THAT(calls.calls("open"), ElementsAre("open /dev/port O_RDONLY|O_CLOEXEC|O_NONBLOCK"));
    EXPECT_THAT(calls.calls("pread"),
                ElementsAre("pread 7 size=1 offset=889", "pread 7 size=1 offset=889"));

    opening.value().reset();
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

        const WayResult opening = openDevPort(calls, c.lockdown);
        EXPECT_FALSE(opening.ok());
        EXPECT_THAT(refusalLine(opening.failure()), StartsWith("/dev/port: open failed: "));
        for (const std::string& part : c.says)
            EXPECT_THAT(refusalLine(opening.failure()), HasSubstr(part));
        if (c.lockdown == Lockdown::None) {
            EXPECT_THAT(refusalLine(opening.failure()), Not(HasSubstr("lock")));
        }
    }
}

TEST(DevPortAccess, AReadASignalInterruptedIsMadeAgain) {
    FakeSyscalls calls;
    calls.opens["/dev/port"] = 7;
    calls.status = 0x5A;
    WayResult opening = openDevPort(calls, Lockdown::None);
    ASSERT_TRUE(opening.ok()) << refusalLine(opening.failure());

    // Two signals land in the read: the third try reads the byte, and nothing is reported.
    int interruptions = 2;
    calls.preadResult = [&interruptions] { return interruptions-- > 0 ? long{-EINTR} : 1L; };
    const RegisterRead read = opening.value()->read();
    EXPECT_EQ(read.value(), 0x5A) << opening.value()->describeFailure(read.failure());
    EXPECT_EQ(calls.calls("pread").size(), 1U + 3U);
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

        const WayResult opening = openDevPort(calls, Lockdown::None);
        EXPECT_FALSE(opening.ok());
        EXPECT_EQ(refusalLine(opening.failure()), std::string{"/dev/port: "} + c.says);
        EXPECT_TRUE(calls.openFds.empty());
    }
}

TEST(DevPortAccess, OnlyACharacterDeviceOrARegularFileIsRead) {
    struct Case {
        int type;
        const char* says;  // empty: accepted
    };
    for (const Case& c : {Case{S_IFCHR, ""}, Case{S_IFREG, ""},
                          Case{S_IFIFO,
                               "/dev/port: is a FIFO (named pipe), not the port's "
                               "character device (or a regular file standing in for "
                               "it); not used"},
                          Case{S_IFSOCK, "/dev/port: is a socket, not"},
                          Case{S_IFDIR, "/dev/port: is a directory, not"},
                          Case{S_IFBLK, "/dev/port: is a block device, not"}}) {
        FakeSyscalls calls;
        calls.opens["/dev/port"] = 5;
        calls.fileTypes[5] = c.type;
        const WayResult opening = openDevPort(calls, Lockdown::None);
        if (*c.says == '\0') {
            EXPECT_TRUE(opening.ok()) << refusalLine(opening.failure());
            continue;
        }
        EXPECT_FALSE(opening.ok());
        EXPECT_THAT(refusalLine(opening.failure()), StartsWith(c.says));
        EXPECT_TRUE(calls.calls("pread").empty()) << c.says << ": never read";
        EXPECT_TRUE(calls.openFds.empty()) << c.says << ": closed again";
    }
}

// What the real system does with a FIFO, a socket and a directory at the port's path. A FIFO
// without a writer would block an open that waits, so the child gives up after a few seconds.
TEST(DevPortAccess, AFifoASocketOrADirectoryIsRefusedWithoutWaiting) {
    char dir[] = "/tmp/quorin-node-test-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    const std::string fifo = std::string{dir} + "/fifo";
    const std::string socketPath = std::string{dir} + "/socket";
    const std::string directory = std::string{dir} + "/directory";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(::mkdir(directory.c_str(), 0700), 0);
    const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);

    struct Case {
        std::string path;
        std::string says;
    };
    for (const Case& c : {Case{fifo, ": is a FIFO (named pipe), not"},
                          Case{socketPath, ": open failed: No such device or address (ENXIO)"},
                          Case{directory, ": is a directory, not"}}) {
        const std::string path = c.path;
        const std::string expected = c.path + c.says;
        EXPECT_CHILD_PASSES(runInChild([path, expected]() -> std::string {
            ::alarm(5);
            const WayResult opening = openDevPort(linuxSyscalls(), Lockdown::None, path);
            if (opening.ok()) return path + " was accepted";
            if (refusalLine(opening.failure()).rfind(expected, 0) != 0)
                return "refused as: " + refusalLine(opening.failure());
            return {};
        }));
    }
    ::close(listening);
    ::unlink(socketPath.c_str());
    ::unlink(fifo.c_str());
    ::rmdir(directory.c_str());
    ::rmdir(dir);
}

// A loop reads the system's register itself, by the same pread; a register on a test's calls
// has no such read, so that its reads go through the calls the test watches.
TEST(DevPortAccess, TheSystemsRegisterIsReadDirectlyAndATestsThroughItsCalls) {
    const testing::PortFile file{0x5C};
    WayResult opened = openDevPort(linuxSyscalls(), Lockdown::None, file.path());
    ASSERT_TRUE(opened.ok()) << refusalLine(opened.failure());
    StatusRegister& reg = *opened.value();
    const std::optional<DirectRead> direct = reg.directRead();
    ASSERT_TRUE(direct.has_value());
    EXPECT_EQ(direct->offset, 0x379);
    EXPECT_EQ(readDirectly(*direct).value(), 0x5C);
    file.setStatus(0xA3);
    EXPECT_EQ(readDirectly(*direct).value(), 0xA3);
    EXPECT_EQ(reg.read().value(), 0xA3);
    file.resize(0x100);
    EXPECT_EQ(readDirectly(*direct).failure().kind, ReadFailure::Kind::EndOfFile);
    reg.letGoAfterFork();
    EXPECT_FALSE(reg.directRead().has_value()) << "its descriptor is closed";
    const ReadFailure closed = readDirectly(*direct).failure();
    EXPECT_EQ(closed.kind, ReadFailure::Kind::CallFailed);
    EXPECT_EQ(closed.code, EBADF);

    FakeSyscalls calls;
    calls.opens["/dev/port"] = 7;
    WayResult faked = openDevPort(calls, Lockdown::None);
    ASSERT_TRUE(faked.ok()) << refusalLine(faked.failure());
    EXPECT_FALSE(faked.value()->directRead().has_value());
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
