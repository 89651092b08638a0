// SPDX-License-Identifier: MIT
// quorin-watch's start-up through the port seams: which register each request opens, the
// refusals and their exit status, and the rule for a start with more privilege than its user.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>

#include <linux/ppdev.h>  // uses _IO from <sys/ioctl.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "fake_syscalls.h"
#include "watch/open_port.h"

namespace {

using port::testing::FakePrivilegeCalls;
using port::testing::FakeSyscalls;

watch::Options base(std::uint16_t address) {
    watch::Options options;
    options.port.kind = port::PortRequest::Kind::Base;
    options.port.base = address;
    return options;
}

watch::Options device(const std::string& path) {
    watch::Options options;
    options.port.kind = port::PortRequest::Kind::Device;
    options.port.device = path;
    return options;
}

// What the opening gave, flattened for the checks: the register and its names, or the refusal.
struct Opened {
    std::unique_ptr<port::StatusRegister> reg;
    std::string name;
    std::uint16_t statusPort = 0;
    int status = 0;
    std::string message;
};

Opened open(const watch::Options& options, FakeSyscalls& calls, FakePrivilegeCalls& privileges) {
    port::PortOpening opening = watch::openWatchedPort(options, {calls, privileges});
    if (!opening) return {nullptr, {}, 0, opening.failure().status, opening.failure().message};
    return {std::move(opening->reg), opening->name, opening->statusPort, 0, {}};
}

bool dropped(const FakePrivilegeCalls& privileges) {
    return privileges.caps.effective == 0 && privileges.caps.permitted == 0 &&
           privileges.uids.effective == privileges.uids.real && privileges.noNewPrivs;
}

TEST(WatchedPortOpening, BaseReadsBasePlusOneThroughDevPort) {
    FakeSyscalls calls;
    FakePrivilegeCalls privileges;
    calls.opens["/dev/port"] = 5;
    calls.status = 0x58;
    Opened opened = open(base(0xd010), calls, privileges);
    ASSERT_TRUE(opened.reg) << opened.message;
    EXPECT_EQ(opened.statusPort, 0xd011);
    EXPECT_EQ(opened.reg->path(), "/dev/port");
    const port::RegisterRead read = opened.reg->read();
    EXPECT_EQ(read.value(), 0x58);
    EXPECT_EQ(calls.calls("pread").back(), "pread 5 size=1 offset=53265");
    EXPECT_TRUE(dropped(privileges));
}

TEST(WatchedPortOpening, BaseFallsBackToIopermForThatOnePort) {
    FakeSyscalls calls;
    FakePrivilegeCalls privileges;
    calls.opens["/dev/port"] = -EACCES;
    calls.status = 0x18;
    Opened opened = open(base(0xe000), calls, privileges);
#if QUORIN_PORT_HAVE_IOPERM
    ASSERT_TRUE(opened.reg) << opened.message;
    EXPECT_EQ(opened.reg->path(), "ioperm");
    EXPECT_EQ(opened.reg->read().value(), 0x18);
    EXPECT_EQ(calls.calls("ioperm"), std::vector<std::string>{"ioperm 57345 1 1"});
    EXPECT_EQ(calls.calls("inb").back(), "inb 57345");
    opened.reg.reset();
    EXPECT_EQ(calls.calls("ioperm").back(), "ioperm 57345 1 0");
#else
    EXPECT_FALSE(opened.reg);
#endif
}

TEST(WatchedPortOpening, BaseRefusedEverywhereSaysWhatWasTriedWithStatusOne) {
    FakeSyscalls calls;
    FakePrivilegeCalls privileges;
    calls.opens["/dev/port"] = -EPERM;
    calls.iopermResult = -EPERM;
    const Opened opened = open(base(0xd010), calls, privileges);
    EXPECT_FALSE(opened.reg);
    EXPECT_EQ(opened.status, 1);
    EXPECT_EQ(opened.message.rfind("quorin-watch: cannot read the status register at 0xd011 "
                                   "(base 0xd010).\n",
                                   0),
              0U)
        << opened.message;
    EXPECT_NE(opened.message.find("/dev/port: open failed"), std::string::npos);
    EXPECT_NE(opened.message.find("--device /dev/parportN"), std::string::npos);
    EXPECT_TRUE(dropped(privileges));
}

// The advice after a refused --base fits the kernel and what the process holds: root is told to
// run as root by no line, and where neither way exists (or lockdown refuses both) no privilege
// is advised at all, only ppdev.
TEST(WatchedPortOpening, BaseRefusalAdvisesOnlyWhatCouldHelp) {
    constexpr std::uint64_t kRawio = 1ULL << 17;
    struct Case {
        const char* name;
        int devPort;  // what opening /dev/port answers
        int ioperm;   // what ioperm answers
        const char* lockdown;
        port::IdTriple uids;
        std::uint64_t caps;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"a user",
         -EACCES,
         -EPERM,
         "none",
         {1000, 1000, 1000},
         0,
         "Both ways need the capability CAP_SYS_RAWIO: run quorin-watch as root (sudo "
         "quorin-watch --base 0xd010)."},
        {"root on a kernel with neither way",
         -ENOENT,
         -ENOSYS,
         "none",
         {0, 0, 0},
         kRawio,
         "This kernel has neither /dev/port nor ioperm, so no base can be read here: only ppdev "
         "can work."},
        {"a user on a kernel with neither way",
         -ENOENT,
         -ENOSYS,
         "none",
         {1000, 1000, 1000},
         0,
         "This kernel has neither /dev/port nor ioperm"},
        {"root under lockdown",
         -EPERM,
         -EPERM,
         "integrity",
         {0, 0, 0},
         kRawio,
         "The kernel is locked down (integrity): it refuses /dev/port and ioperm even to root"},
        {"root with the capability",
         -EIO,
         -EIO,
         "none",
         {0, 0, 0},
         kRawio,
         "quorin-watch already holds CAP_SYS_RAWIO, which both ways need"},
        {"root without the capability",
         -EPERM,
         -EPERM,
         "none",
         {0, 0, 0},
         0,
         "quorin-watch runs as root but without the capability CAP_SYS_RAWIO"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSyscalls calls;
        FakePrivilegeCalls privileges;
        calls.opens["/dev/port"] = c.devPort;
        calls.iopermResult = c.ioperm;
        calls.lockdown(c.lockdown);
        privileges.uids = c.uids;
        privileges.caps = {c.caps, c.caps, 0};
        const Opened opened = open(base(0xd010), calls, privileges);
        ASSERT_FALSE(opened.reg);
        EXPECT_EQ(opened.status, 1);
#if QUORIN_PORT_HAVE_IOPERM
        EXPECT_NE(opened.message.find(c.says), std::string::npos) << opened.message;
#endif
        EXPECT_NE(opened.message.find("--device /dev/parportN"), std::string::npos)
            << opened.message;
        if (c.uids.effective == 0 || c.ioperm == -ENOSYS || std::string{c.lockdown} != "none") {
            EXPECT_EQ(opened.message.find("as root ("), std::string::npos) << opened.message;
        }
    }
}

TEST(WatchedPortOpening, DeviceClaimsThatNodeWhateverItsBase) {
    FakeSyscalls calls;
    FakePrivilegeCalls privileges;
    calls.addParport(0, 0x378, 6);
    calls.addParport(1, 0xd010, 7);
    calls.files["/proc/sys/dev/parport/parport1/modes"] = "PCSPP,TRISTATE\n";
    calls.status = 0x80;
    Opened opened = open(device("/dev/parport1"), calls, privileges);
    ASSERT_TRUE(opened.reg) << opened.message;
    EXPECT_EQ(opened.reg->path(), "/dev/parport1");
    EXPECT_EQ(opened.statusPort, 0xd011);
    EXPECT_EQ(opened.reg->read().value(), 0x80);
    EXPECT_EQ(calls.calls("PPCLAIM"), std::vector<std::string>{"PPCLAIM 7"});
    EXPECT_TRUE(calls.calls("open /dev/parport0").empty());
}

// A path that names no ppdev node is never opened; a ppdev node that knows no PPCLAIM is closed
// again. Either is an argument refused, status 2.
TEST(WatchedPortOpening, DeviceThatIsNoParportIsRefusedWithStatusTwo) {
    struct Case {
        const char* name;
        port::NodeStatus node;  // what the path names
        int claim;              // what PPCLAIM answers
        bool opened;
    };
    for (const Case& c : std::vector<Case>{
             {"a link to /dev/zero", {S_IFCHR, 1, 5, 6, 20}, 0, false},
             {"a regular file", {S_IFREG, 0, 0, 2049, 21}, 0, false},
             {"a FIFO", {S_IFIFO, 0, 0, 2049, 22}, 0, false},
             {"a ppdev node without PPCLAIM", {S_IFCHR, 99, 3, 6, 23}, -ENOTTY, true}}) {
        SCOPED_TRACE(c.name);
        FakeSyscalls calls;
        FakePrivilegeCalls privileges;
        calls.opens["/tmp/parport3"] = 9;
        calls.nodes["/tmp/parport3"] = c.node;
        calls.ioctlResults[PPCLAIM] = c.claim;
        const Opened opened = open(device("/tmp/parport3"), calls, privileges);
        EXPECT_FALSE(opened.reg);
        EXPECT_EQ(opened.status, 2) << opened.message;
        EXPECT_NE(opened.message.find("not a ppdev parallel port device"), std::string::npos)
            << opened.message;
        EXPECT_EQ(calls.calls("open").size(), c.opened ? 1u : 0u);
        EXPECT_EQ(calls.calls("PPCLAIM").size(), c.opened ? 1u : 0u);
        EXPECT_TRUE(calls.openFds.empty());  // the node is closed again
    }
}

TEST(WatchedPortOpening, DeviceMissingOrHeldIsStatusOne) {
    FakeSyscalls calls;
    FakePrivilegeCalls privileges;
    Opened opened = open(device("/dev/parport4"), calls, privileges);
    EXPECT_EQ(opened.status, 1) << opened.message;
    EXPECT_NE(opened.message.find("/dev/parport4: stat failed: No such file or directory"),
              std::string::npos)
        << opened.message;

    FakeSyscalls held;
    held.addParport(2, 0xd010, 8);
    held.claimSleeps = true;
    held.holder(2, "lp");
    opened = open(device("/dev/parport2"), held, privileges);
    EXPECT_EQ(opened.status, 1) << opened.message;
    EXPECT_NE(opened.message.find("the printer driver"), std::string::npos) << opened.message;
}

TEST(WatchedPortOpening, Lpt1GoesTheWindowsWayAndItsRefusalIsQuorinWatchs) {
    FakeSyscalls calls;
    FakePrivilegeCalls privileges;
    calls.opens["/dev/port"] = 5;
    Opened opened = open({}, calls, privileges);
    ASSERT_TRUE(opened.reg);
    EXPECT_EQ(opened.name, "LPT1");
    EXPECT_EQ(opened.statusPort, 0x379);
    (void)opened.reg->read();
    EXPECT_EQ(calls.calls("pread").back(), "pread 5 size=1 offset=889");

    FakeSyscalls none;
    none.iopermResult = -EPERM;
    opened = open({}, none, privileges);
    EXPECT_FALSE(opened.reg);
    EXPECT_EQ(opened.status, 1);
    EXPECT_EQ(
        opened.message.rfind("quorin-watch: cannot read the parallel port's status register", 0),
        0U)
        << opened.message;
    EXPECT_NE(opened.message.find("quorin-watch --list"), std::string::npos);
    // The advice names the program that was refused, not the window's.
    EXPECT_NE(opened.message.find("run quorin-watch as root"), std::string::npos) << opened.message;
    EXPECT_EQ(opened.message.find("run quorin as root"), std::string::npos) << opened.message;

    FakeSyscalls elsewhere;
    elsewhere.opens["/dev/port"] = -EACCES;
    elsewhere.iopermResult = -EPERM;
    elsewhere.addParport(0, 0xd010, 4);
    opened = open({}, elsewhere, privileges);
    EXPECT_FALSE(opened.reg);
    EXPECT_NE(opened.message.find("at base 0x378, where quorin-watch looks for LPT1."),
              std::string::npos)
        << opened.message;
    EXPECT_NE(opened.message.find("parport0 (/dev/parport0) at 0xd010"), std::string::npos);
    EXPECT_NE(opened.message.find("--device /dev/parportN"), std::string::npos);
}

// With more privilege than its user, the privilege opens LPT1's register only.
TEST(WatchedPortOpening, ElevatedStartRefusesOtherPortsBeforeOpeningAnything) {
    for (const watch::Options& options : {base(0xd010), device("/dev/parport1")}) {
        FakeSyscalls calls;
        calls.opens["/dev/port"] = 5;
        calls.addParport(1, 0xd010, 7);
        FakePrivilegeCalls privileges;
        privileges.secure = true;
        privileges.uids = {1000, 0, 0};
        privileges.caps = {1ULL << 17, 1ULL << 17, 0};
        const Opened opened = open(options, calls, privileges);
        EXPECT_FALSE(opened.reg);
        EXPECT_EQ(opened.status, 2);
        EXPECT_NE(opened.message.find("not while running with elevated privilege"),
                  std::string::npos)
            << opened.message;
        EXPECT_TRUE(calls.calls("open").empty()) << calls.calls("open").front();
        EXPECT_TRUE(calls.calls("ioperm").empty());
        EXPECT_TRUE(dropped(privileges));
    }
}

// So started, the port's own process runs the sampler, fast mode too; real-time priority, which
// the privilege was not granted for, is refused with what to do instead.
TEST(WatchedPortOpening, ElevatedStartOpensFastPeriodsAndRefusesRealtime) {
    struct Case {
        std::int64_t periodNs;
        bool realtime;
        const char* refused;  // what the refusal names; null: opened
    };
    const Case cases[] = {
        {0, false, nullptr},         {999'000, false, nullptr},
        {2'000'000, false, nullptr}, {2'000'000, true, "--realtime"},
        {0, true, "--realtime"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.periodNs) + (c.realtime ? " --realtime" : ""));
        FakeSyscalls calls;
        calls.opens["/dev/port"] = 5;
        FakePrivilegeCalls privileges;
        privileges.secure = true;
        privileges.caps = {1ULL << 17, 1ULL << 17, 0};
        watch::Options options;
        options.periodNs = c.periodNs;
        options.realtime = c.realtime;
        const Opened opened = open(options, calls, privileges);
        EXPECT_TRUE(dropped(privileges));
        if (c.refused == nullptr) {
            EXPECT_EQ(opened.status, 0) << opened.message;
            continue;
        }
        EXPECT_FALSE(opened.reg);
        EXPECT_EQ(opened.status, 2);
        EXPECT_EQ(opened.message,
                  "quorin-watch: " + std::string{c.refused} +
                      " not while running with elevated privilege (set-user-id, set-group-id or "
                      "file capabilities): so started, quorin-watch reads LPT1 (0x379) only, "
                      "through a port reader process of its own. Start a copy without that "
                      "privilege, as a user who may open the port (a user in group lp reads "
                      "ppdev: --device /dev/parport0).\n");
        EXPECT_TRUE(calls.calls("open").empty()) << calls.calls("open").front();
    }
}

// Nothing is opened while a privileged start can be traced; a failed lockout opens nothing.
TEST(WatchedPortOpening, ElevatedStartOpensNothingWhileItCanBeTraced) {
    for (const bool lockoutFails : {false, true}) {
        SCOPED_TRACE(lockoutFails ? "the lockout fails" : "the lockout works");
        FakeSyscalls calls;
        calls.opens["/dev/port"] = -EACCES;
        calls.iopermResult = -EPERM;
        calls.addParport(0, 0x378, -EACCES);
        FakePrivilegeCalls privileges;
        privileges.secure = true;
        privileges.caps = {1ULL << 17, 1ULL << 17, 0};
        if (lockoutFails) privileges.fail["prctl:" + std::to_string(PR_SET_DUMPABLE)] = EPERM;
        std::vector<std::string> openedWhileDumpable;
        calls.beforeOpen = [&](const std::string& path) {
            if (privileges.dumpable) openedWhileDumpable.push_back(path);
        };

        const Opened opened = open(watch::Options{}, calls, privileges);
        EXPECT_FALSE(opened.reg);
        EXPECT_EQ(opened.status, 1);
        EXPECT_TRUE(openedWhileDumpable.empty()) << openedWhileDumpable.front();
        EXPECT_EQ(calls.calls("open").empty(), lockoutFails);
        EXPECT_EQ(opened.message.find("quorin-watch: cannot keep other programs from tracing it") !=
                      std::string::npos,
                  lockoutFails)
            << opened.message;
        EXPECT_TRUE(dropped(privileges));
    }
}

base::Result<std::string, port::PortRefusal> listOf(FakeSyscalls& calls) {
    FakePrivilegeCalls privileges;
    return watch::listPorts({calls, privileges});
}

// The row of `port` in a --list text.
std::string rowOf(const std::string& list, const std::string& port) {
    const std::size_t start = list.find(port + " ");
    if (start == std::string::npos) return {};
    return list.substr(start, list.find('\n', start) - start);
}

// A USB-to-parallel adapter (uss720) is listed at base 0: it has no I/O ports, so neither a base
// nor a status register is shown, and only --device is offered.
TEST(PortList, AUsbAdapterIsSaidToHaveNoIoPorts) {
    FakeSyscalls calls;
    calls.addParport(0, 0, 6);
    calls.addParport(1, 0xd010, 7);
    const base::Result<std::string, port::PortRefusal> list = listOf(calls);
    ASSERT_TRUE(list.ok());
    const std::string usb = rowOf(*list, "parport0");
    EXPECT_EQ(usb.rfind("parport0  /dev/parport0  -       -       ", 0), 0u) << usb;
    EXPECT_NE(usb.find("(a USB adapter without I/O ports: read it with --device)"),
              std::string::npos)
        << usb;
    EXPECT_EQ(usb.find("0x"), std::string::npos) << usb;
    EXPECT_EQ(rowOf(*list, "parport1").find("USB"), std::string::npos);
}

// Its --device opens; no status register is named for it, as it has none to read at.
TEST(WatchedPortOpening, AUsbAdaptersDeviceOpensWithNoStatusPort) {
    FakeSyscalls calls;
    FakePrivilegeCalls privileges;
    calls.addParport(0, 0, 6);
    const Opened opened = open(device("/dev/parport0"), calls, privileges);
    ASSERT_TRUE(opened.reg) << opened.message;
    EXPECT_EQ(opened.statusPort, 0);
}

TEST(PortList, NamesEachPortsNodeBaseModesAndHolder) {
    FakeSyscalls calls;
    calls.addParport(1, 0xd010, 7);
    calls.addParport(0, 0x378, 6);
    calls.files["/proc/sys/dev/parport/parport0/modes"] = "PCSPP,TRISTATE,EPP\n";
    calls.holder(0, "lp");
    const base::Result<std::string, port::PortRefusal> listed = listOf(calls);
    ASSERT_TRUE(listed.ok());
    const std::string& list = *listed;
    const std::size_t first = list.find("parport0 ");
    const std::size_t second = list.find("parport1 ");
    ASSERT_NE(first, std::string::npos) << list;
    ASSERT_NE(second, std::string::npos) << list;
    EXPECT_LT(first, second);
    const std::string row0 = rowOf(list, "parport0");
    const std::string row1 = rowOf(list, "parport1");
    for (const char* part : {"/dev/parport0", "0x378", "0x379", "PCSPP,TRISTATE,EPP", "lp", "LPT1"})
        EXPECT_NE(row0.find(part), std::string::npos) << part << " in " << row0;
    for (const char* part : {"/dev/parport1", "0xd010", "0xd011", "none"})
        EXPECT_NE(row1.find(part), std::string::npos) << part << " in " << row1;
    EXPECT_EQ(row1.find("LPT1"), std::string::npos);

    FakeSyscalls bare;
    const base::Result<std::string, port::PortRefusal> empty = listOf(bare);
    ASSERT_FALSE(empty.ok());
    EXPECT_EQ(empty.failure().status, 1);
    EXPECT_NE(empty.failure().message.find("modprobe"), std::string::npos);
}

}  // namespace
