// SPDX-License-Identifier: MIT
// The standard descriptors made sure of: each closed one gets /dev/null, open ones are left alone,
// and a /dev/null that cannot be opened is a failure with nothing put in its place.
#include "base/standard_descriptors.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "child_process.h"

namespace {

using port::testing::runInChild;

// What descriptor `fd` is: "closed", "null read", "null write", or "other <dev>:<inode> <mode>".
std::string describe(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0) return "closed";
    struct stat held {};
    struct stat null {};
    if (::fstat(fd, &held) != 0 || ::stat("/dev/null", &null) != 0) return "unknown";
    const int mode = flags & O_ACCMODE;
    const std::string access = mode == O_RDONLY ? "read" : mode == O_WRONLY ? "write" : "both";
    if (S_ISCHR(held.st_mode) && held.st_rdev == null.st_rdev) return "null " + access;
    return "other " + std::to_string(held.st_dev) + ":" + std::to_string(held.st_ino) + " " +
           access;
}

std::string describeAll() { return describe(0) + ", " + describe(1) + ", " + describe(2); }

TEST(StandardDescriptors, EachClosedOneGetsDevNullAndTheOpenOnesStay) {
    const std::vector<std::vector<int>> cases{{}, {0}, {1}, {2}, {1, 2}, {0, 1, 2}};
    for (const std::vector<int>& closed : cases) {
        EXPECT_CHILD_PASSES(runInChild([&closed]() -> std::string {
            // Open ones of a kind /dev/null is not, so that a replaced one shows.
            int pipeFds[2];
            if (::pipe(pipeFds) != 0) return "pipe failed";
            for (int fd = 0; fd <= 2; ++fd) ::dup2(fd == 0 ? pipeFds[0] : pipeFds[1], fd);
            ::close(pipeFds[0]);
            ::close(pipeFds[1]);
            std::string expected;
            std::string label = "closed:";
            for (const int fd : closed) label.append(" ").append(std::to_string(fd));
            for (int fd = 0; fd <= 2; ++fd) {
                bool isClosed = false;
                for (const int c : closed) isClosed = isClosed || c == fd;
                if (isClosed) ::close(fd);
                if (!expected.empty()) expected += ", ";
                expected += isClosed ? (fd == 0 ? "null read" : "null write") : describe(fd);
            }
            if (!base::openMissingStandardDescriptors()) return "it failed";
            const std::string seen = describeAll();
            return seen == expected ? "" : label + " expected " + expected + ", saw " + seen;
        }));
    }
}

// A privileged start's C library puts /dev/full write-only on a closed 0 and /dev/null read-only
// on a closed 1 (read-write on 2) before main: each is replaced as a closed one would be, so a
// closed output takes writes there too. Another file given the wrong way round is the user's.
TEST(StandardDescriptors, TheLibrarysStandInsOfAPrivilegedStartAreReplacedToo) {
    EXPECT_CHILD_PASSES(runInChild([]() -> std::string {
        ::close(0);
        ::close(1);
        ::close(2);
        if (::open("/dev/full", O_WRONLY) != 0 || ::open("/dev/null", O_RDONLY) != 1 ||
            ::open("/dev/null", O_RDWR) != 2)
            return "the stand-ins could not be made";
        if (!base::openMissingStandardDescriptors()) return "it failed";
        const std::string seen = describeAll();
        if (seen != "null read, null write, null both") return "saw " + seen;
        return ::write(1, "x", 1) == 1 ? "" : "descriptor 1 still takes no write";
    }));
    EXPECT_CHILD_PASSES(runInChild([]() -> std::string {
        ::close(1);
        if (::open("/proc/self/status", O_RDONLY) != 1) return "no read-only file on 1";
        const std::string before = describe(1);
        if (!base::openMissingStandardDescriptors()) return "it failed";
        return describe(1) == before ? "" : "a file of the user's was replaced: " + describe(1);
    }));
}

TEST(StandardDescriptors, WithoutDevNullItFailsAndPutsNothingInPlace) {
    EXPECT_CHILD_PASSES(runInChild([]() -> std::string {
        ::close(1);
        if (base::openMissingStandardDescriptors("/nonexistent/null")) return "it succeeded";
        const std::string seen = describe(1);
        return seen == "closed" ? "" : "descriptor 1 is " + seen;
    }));
}

}  // namespace
