// SPDX-License-Identifier: MIT
// Windows' own list of ports: which port a request reads at which status port, its name, and
// the refusals that list what Windows found.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_windows_calls.h"
#include "port/inp.h"
#include "port/open_port.h"
#include "port/status_port.h"
#include "port/windows_port.h"
#include "port/windows_system_ports.h"

namespace port {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

const PortsClassDevice kCom1{"COM1", "Communications Port (COM1)", {{0x3F8, 0x3FF}}};
const PortsClassDevice kLpt1At378{"LPT1", "Printer Port (LPT1)", {{0x378, 0x37F}}};
// A PCIe card: its SPP registers first, its ECP registers after.
const PortsClassDevice kLpt1AtE010{
    "LPT1", "PCI Parallel Port (LPT1)", {{0xE010, 0xE017}, {0xE000, 0xE003}}};
const PortsClassDevice kLpt2AtD010{"LPT2", "PCI Parallel Port (LPT2)", {{0xD010, 0xD017}}};
const PortsClassDevice kLpt3AtE010{"lpt3", "", {{0xE010, 0xE017}}};

// LPT1 when no base is given.
PortRequest requestOf(std::optional<std::uint16_t> address) {
    PortRequest request;
    if (address) {
        request.kind = PortRequest::Kind::Base;
        request.base = *address;
    }
    return request;
}
constexpr std::optional<std::uint16_t> kLpt1 = std::nullopt;

// What Windows lists, what was asked, and what is read: the name and status port the opening
// returns, and the port Inp32 was called with.
TEST(WindowsPortList, EachRequestReadsThePortWindowsListsAtItsOwnBase) {
    struct Case {
        const char* name;
        PortsClassListing listing;
        std::optional<std::uint16_t> base;  // asked for; nothing: LPT1
        const char* portName;
        std::uint16_t statusPort;
    };
    const std::vector<Case> cases = {
        {"no port listed: LPT1's usual place", std::vector<PortsClassDevice>{}, kLpt1, "LPT1",
         0x379},
        {"no list at all: LPT1's usual place", base::failure("SetupDiGetClassDevs: error 5", 5),
         kLpt1, "LPT1", 0x379},
        {"LPT1 at 0x378", std::vector{kCom1, kLpt1At378}, kLpt1, "LPT1", 0x379},
        {"LPT1 at 0xe010", std::vector{kLpt1AtE010}, kLpt1, "LPT1", 0xE011},
        {"two ports: LPT1 by default", std::vector{kLpt2AtD010, kCom1, kLpt1AtE010}, kLpt1, "LPT1",
         0xE011},
        {"two ports: /base names LPT2", std::vector{kLpt1AtE010, kLpt2AtD010}, 0xD010, "LPT2",
         0xD011},
        {"a base Windows does not list", std::vector{kLpt1AtE010}, 0xC000, "base 0xc000", 0xC001},
        {"a base with no list", std::vector<PortsClassDevice>{}, 0x278, "base 0x278", 0x279},
        {"LPT1 listed without an I/O range", std::vector{PortsClassDevice{"LPT1", "", {}}}, kLpt1,
         "LPT1", 0x379},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeWindowsPortCalls calls;
        calls.workingInpOut();
        FakeWindowsSystemCalls system;
        system.devices = c.listing;
        PortOpening opened =
            openPort(requestOf(c.base), OpenRules{"quorin", false, {}}, {calls, system});

        ASSERT_TRUE(opened) << opened.failure().message;
        EXPECT_EQ(opened->name, c.portName);
        EXPECT_EQ(opened->statusPort, c.statusPort);
        EXPECT_THAT(calls.crtPorts, ElementsAre(c.statusPort)) << "the CRT's probe";
        EXPECT_THAT(calls.inp32Ports, ElementsAre(static_cast<short>(c.statusPort)))
            << "InpOut32's first read";
    }
}

// The program reads _inp(0x379), whatever the port: the reader reads the port's own register.
TEST(WindowsPortList, TheProgramsReadsGoToTheListedPortsStatusRegister) {
    FakeWindowsPortCalls calls;
    calls.workingInpOut();
    FakeWindowsSystemCalls system;
    system.devices = std::vector{kLpt1AtE010};
    StatusPortAccess access = openStatusPort({}, {calls, system}, [](const std::string&) {});
    ASSERT_TRUE(access.ok()) << access.message();

    EXPECT_EQ(installedPort().name, "LPT1");
    EXPECT_EQ(installedPort().statusPort, 0xE011);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(_inp(installedPort().statusPort), 0x78);
    EXPECT_EQ(calls.inp32Ports.size(), 4u) << "the first read, then the program's three";
    EXPECT_THAT(calls.inp32Ports, Each(static_cast<short>(0xE011)));
    access = StatusPortAccess(nullptr, "ended");
}

TEST(WindowsPortList, WithoutLpt1TheRefusalNamesEachListedPortWithTheCommandThatReadsIt) {
    FakeWindowsPortCalls calls;
    calls.workingInpOut();
    FakeWindowsSystemCalls system;
    system.devices = std::vector{kCom1, kLpt3AtE010, kLpt2AtD010};
    const PortOpening opened = openPort({}, OpenRules{"quorin", false, {}}, {calls, system});

    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.failure().status, 1);
    EXPECT_TRUE(calls.loadedNames.empty()) << "no port to read, so no driver is loaded";
    EXPECT_EQ(opened.failure().message,
              "quorin: Windows lists no LPT1, so quorin does not know where to read it.\n"
              "Windows lists these parallel ports:\n"
              "  LPT2 (PCI Parallel Port (LPT2)), I/O 0xd010-0xd017: quorin.exe /base 0xd010\n"
              "  LPT3, I/O 0xe010-0xe017: quorin.exe /base 0xe010\n");
}

// When no way reads the port, the refusal names the port tried and what Windows lists.
TEST(WindowsPortList, ARefusalToReadSaysWhichPortWasTriedAndWhatWindowsLists) {
    struct Case {
        const char* name;
        PortsClassListing listing;
        std::optional<std::uint16_t> base;
        const char* tried;
        std::vector<const char*> listed;
    };
    const std::vector<Case> cases = {
        {"LPT1 on a card",
         std::vector{kLpt1AtE010, kLpt2AtD010},
         kLpt1,
         "(I/O port 0xe011 of LPT1, base 0xe010)",
         {"Windows lists these parallel ports:\n",
          "  LPT1 (PCI Parallel Port (LPT1)), I/O 0xe010-0xe017, 0xe000-0xe003: quorin.exe "
          "/base 0xe010\n",
          "  LPT2 (PCI Parallel Port (LPT2)), I/O 0xd010-0xd017: quorin.exe /base 0xd010\n"}},
        {"a base Windows does not list",
         std::vector{kLpt1AtE010},
         0xC000,
         "(I/O port 0xc001, base 0xc000)",
         {"quorin.exe /base 0xe010\n"}},
        {"no port listed",
         std::vector<PortsClassDevice>{},
         kLpt1,
         "(I/O port 0x379 of LPT1, base 0x378)",
         {"Windows lists no parallel (LPT) port, so LPT1 was looked for at 0x378"}},
        {"no list",
         base::failure("SetupDiGetClassDevs: error 5", 5),
         kLpt1,
         "(I/O port 0x379 of LPT1, base 0x378)",
         {"Windows' list of ports could not be read (SetupDiGetClassDevs: error 5), so LPT1 was "
          "looked for at 0x378"}},
        {"LPT1 without an I/O range",
         std::vector{PortsClassDevice{"LPT1", "", {}}},
         kLpt1,
         "(I/O port 0x379 of LPT1, base 0x378)",
         {"Windows gives LPT1 no I/O range, so its usual base 0x378 was tried.\n",
          "  LPT1, no I/O range: its base is not known\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeWindowsPortCalls calls;  // no DLL, and the CRT's _inp faults
        FakeWindowsSystemCalls system;
        system.devices = c.listing;
        const PortOpening opened =
            openPort(requestOf(c.base), OpenRules{"quorin", false, {}}, {calls, system});

        ASSERT_FALSE(opened);
        const std::string& message = opened.failure().message;
        EXPECT_THAT(message, HasSubstr(std::string("status register ") + c.tried));
        for (const char* line : c.listed) EXPECT_THAT(message, HasSubstr(line));
        EXPECT_THAT(message, HasSubstr("beside quorin.exe")) << "the driver's advice stays";
    }
}

TEST(WindowsPortList, OnlyLptPortsWithANumberAreListedInNumberOrder) {
    const ListedLpts listed = listedLpts(std::vector<PortsClassDevice>{{"LPT10", "", {}},
                                                                       kCom1,
                                                                       {"LPT", "", {}},
                                                                       {"LPT0", "", {}},
                                                                       {"LPTX", "", {}},
                                                                       {"", "Unnamed", {}},
                                                                       kLpt2AtD010,
                                                                       kLpt1At378});
    std::vector<std::string> names;
    for (const ListedLpt& port : listed.ports) names.push_back(port.name());
    EXPECT_THAT(names, ElementsAre("LPT1", "LPT2", "LPT10"));
    EXPECT_TRUE(listed.listError.empty());
}

TEST(WindowsPortList, ADeviceNodeIsRefusedAsALinuxPort) {
    FakeWindowsPortCalls calls;
    FakeWindowsSystemCalls system;
    PortRequest request;
    request.kind = PortRequest::Kind::Device;
    request.device = "/dev/parport1";
    const PortOpening opened = openPort(request, OpenRules{"quorin", false, {}}, {calls, system});
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.failure().status, 2);
    EXPECT_THAT(opened.failure().message, Not(HasSubstr("Tried")));
}

}  // namespace
}  // namespace port
