// ppdev: finding the port at base 0x378, the claim-then-read order, the release, and each refusal.
#include "port/ppdev_access.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/ioctl.h>
#include <sys/stat.h>

#include <linux/ppdev.h>

#include "fake_syscalls.h"

namespace port {
namespace {

using ::testing::ElementsAre;
using testing::FakeSyscalls;
using ::testing::HasSubstr;

TEST(PpdevAccess, ClaimsThePortAtBase0x378BeforeReadingAndReleasesItAtTheEnd) {
    FakeSyscalls calls;
    calls.addParport(0, 0x3bc, 5);
    calls.addParport(1, 0x378, 6);
    calls.status = 0x7F;

    Opening opening = openPpdev(calls);
    ASSERT_TRUE(opening.reg) << opening.failure;
    EXPECT_EQ(opening.reg->path(), "/dev/parport1");
    EXPECT_EQ(opening.reg->read().value, 0x7F);
    opening.reg.reset();

    EXPECT_THAT(calls.log,
                ElementsAre("open /dev/parport1 O_RDWR|O_CLOEXEC|O_NONBLOCK", "PPCLAIM 6",
                            "PPRSTATUS 6", "PPRSTATUS 6", "PPRELEASE 6", "close 6"));
}

TEST(PpdevAccess, PortsAtOtherBasesAreRefusedAndNotOpened) {
    FakeSyscalls calls;
    calls.addParport(0, 0x278, 5);
    calls.addParport(2, 0x3bc, 7);

    const Opening opening = openPpdev(calls);
    EXPECT_FALSE(opening.reg);
    EXPECT_EQ(opening.failure,
              "ppdev: no parallel port at base 0x378 in /proc/sys/dev/parport (found parport0 "
              "at 0x278, parport2 at 0x3bc)");
    EXPECT_TRUE(calls.calls("open").empty());
}

TEST(PpdevAccess, BaseAddressIsTheFirstDecimalNumberOfTheFile) {
    EXPECT_EQ(parseBaseAddress("888\t1912\n"), 888u);
    EXPECT_EQ(parseBaseAddress(" 632\n"), 632u);
    EXPECT_EQ(parseBaseAddress("888"), 888u);
    EXPECT_EQ(parseBaseAddress(""), std::nullopt);
    EXPECT_EQ(parseBaseAddress("auto\n"), std::nullopt);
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
         {"ppdev: /proc/sys/dev/parport: No such file or directory (ENOENT)", "modprobe"},
         {}},
        {"no port listed",
         [](FakeSyscalls& c) {
             c.directories["/proc/sys/dev/parport"] = {{"default"}, 0};
         },
         {"lists no parallel port", "parport_pc"},
         {}},
        {"not in group lp",
         [](FakeSyscalls& c) { c.addParport(0, 0x378, -EACCES); },
         {"/dev/parport0: open failed: Permission denied (EACCES)", "group lp", "log out"},
         {}},
        {"no ppdev node",
         [](FakeSyscalls& c) { c.addParport(0, 0x378, -ENOENT); },
         {"/dev/parport0: open failed: No such file or directory (ENOENT)", "modprobe ppdev"},
         {}},
        {"claim refused",
         [](FakeSyscalls& c) {
             c.addParport(0, 0x378, 4);
             c.ioctlResults[PPCLAIM] = -EBUSY;
         },
         {"/dev/parport0: PPCLAIM failed: Device or resource busy (EBUSY)"},
         {"PPCLAIM 4", "close 4"}},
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
             c.fileTypes[4] = S_IFREG;
         },
         {"/dev/parport0: is a regular file, not a character device; not used"},
         {"open /dev/parport0 O_RDWR|O_CLOEXEC|O_NONBLOCK", "close 4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSyscalls calls;
        c.arrange(calls);
        const Opening opening = openPpdev(calls);
        EXPECT_FALSE(opening.reg);
        for (const std::string& part : c.says) EXPECT_THAT(opening.failure, HasSubstr(part));
        ASSERT_GE(calls.log.size(), c.calledLast.size());
        const std::vector<std::string> tail(
            calls.log.end() - static_cast<long>(c.calledLast.size()), calls.log.end());
        EXPECT_EQ(tail, c.calledLast);
        EXPECT_TRUE(calls.openFds.empty()) << "a refused node is closed again";
    }
}

}  // namespace
}  // namespace port
