// SPDX-License-Identifier: MIT
// The Windows ways to the port over fake calls: which way wins, where the DLL may come from,
// which exports are used, why the driver is missing, and failed reads later.
#include "port/windows_port.h"
#include "port/status_port.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/parallel_port.h"
#include "fake_windows_calls.h"
#include "port/inp.h"

namespace port {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// The first bytes of an x64 DLL: "MZ", the Windows header at 0x40 with its machine type (x64)
// and the DLL mark among its characteristics.
std::string sixtyFourBitDll() {
    std::string head(0x40 + 24, '\0');
    head.replace(0, 2, "MZ");
    head[0x3C] = 0x40;
    head.replace(0x40, 4, std::string("PE\0\0", 4));
    head[0x44] = static_cast<char>(0x64);
    head[0x45] = static_cast<char>(0x86);
    head[0x40 + 23] = 0x20;
    return head;
}

class WindowsOpenStatusPort : public ::testing::Test {
  protected:
    void TearDown() override { installReader(nullptr); }
    StatusPortAccess open() {
        return openStatusPort({}, {calls, system},
                              [this](const std::string& l) { lines.push_back(l); });
    }

    FakeWindowsPortCalls calls;
    FakeWindowsSystemCalls system;
    std::vector<std::string> lines;
};

TEST_F(WindowsOpenStatusPort, TheCrtInpIsTriedFirstAndWhenItReadsNoDllIsLoaded) {
    calls.crtAnswers = {std::uint8_t{0x7F}};
    calls.workingInpOut();
    const StatusPortAccess access = open();

    ASSERT_TRUE(access.ok()) << access.message();
    EXPECT_EQ(access.method(), "msvcrt.dll _inp");
    EXPECT_EQ(_inp(base::kLpt1Status), 0x7F);
    EXPECT_THAT(calls.crtPorts, ElementsAre(0x379, 0x379)) << "the probe, then the read";
    EXPECT_EQ(calls.probes, 1) << "probed once, before the first read";
    EXPECT_TRUE(calls.loadedNames.empty()) << "a way that works ends the search";
}

TEST_F(WindowsOpenStatusPort, WhenTheCrtInpFaultsInpOutIsLoadedOnlyFromTheProgramOrSystemFolder) {
    calls.workingInpOut();
    calls.inp32Value = static_cast<short>(0xFF40);  // Inp32 gives a short: only its low byte counts
    StatusPortAccess access = open();

    ASSERT_TRUE(access.ok()) << access.message();
    EXPECT_EQ(access.method(), kInpOutDllName);
    ASSERT_THAT(calls.loadedNames, ElementsAre(std::wstring(kInpOutDll)));
    // LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32 and nothing else: no
    // default search (which includes the current directory), no altered search path.
    EXPECT_THAT(calls.loadFlags, ElementsAre(0x00000200UL | 0x00000800UL));
    EXPECT_EQ(_inp(base::kLpt1Status), 0x40);
    EXPECT_THAT(calls.inp32Ports, ElementsAre(0x379, 0x379)) << "the probe, then our read";
    EXPECT_EQ(calls.inp32Probes, 1) << "probed once, before the first read";
    EXPECT_THAT(calls.lookedUp, Not(::testing::Contains("Out32"))) << "quorin writes no port";
    EXPECT_EQ(calls.freed, 0) << "the DLL stays loaded while it is read";

    access = StatusPortAccess(nullptr, "ended");
    EXPECT_EQ(calls.freed, 1) << "ending the access unloads the DLL";
    EXPECT_EQ(_inp(base::kLpt1Status), kReadFailed) << "and uninstalls the reader";
}

// Each way InpOut32 can be refused, after the CRT's _inp faulted: the message names both in the
// order tried, then the advice for that cause alone; a DLL that was loaded is unloaded again.
TEST_F(WindowsOpenStatusPort, EachReasonTheDriverIsMissingHasItsOwnWordsAndAdvice) {
    struct Case {
        const char* name;
        unsigned long loadError;
        bool beside;
        std::vector<std::string> exports;
        int driverOpen;
        const char* inpOutReason;
        const char* advice;
        int freed;
        std::string head{};  // the DLL file's first bytes
    };
    const std::vector<Case> cases = {
        {"no DLL anywhere",
         126,
         false,
         {},
         1,
         ": LoadLibraryExW failed: error 126; not found, neither beside the program nor in the "
         "system folder",
         "put InpOut32's inpout32.dll beside quorin.exe",
         0},
        {"a DLL beside quorin.exe that needs a missing DLL",
         126,
         true,
         {},
         1,
         ": LoadLibraryExW failed: error 126; found, but a DLL it needs is missing",
         "Windows would not load",
         0},
        {"a DLL of the other word size",
         193,
         true,
         {},
         1,
         ": LoadLibraryExW failed: error 193; is a DLL for x64 (64-bit), not for this 32-bit x86 "
         "program",
         "Windows would not load",
         0,
         sixtyFourBitDll()},
        {"a text file of that name",
         193,
         true,
         {},
         1,
         ": LoadLibraryExW failed: error 193; is not a DLL: its first bytes are not a Windows "
         "program's",
         "Windows would not load",
         0,
         "InpOut32 is needed here\r\n"},
        {"another DLL of that name",
         0,
         true,
         {"IsInpOutDriverOpen", "Out32"},
         1,
         ": has no Inp32 export, so it is not InpOut32's DLL",
         "another program's DLL of that name, not InpOut32's",
         1},
        {"an older DLL",
         0,
         true,
         {"Inp32"},
         1,
         ": has no IsInpOutDriverOpen export",
         "another program's DLL of that name",
         1},
        {"a DLL with neither export",
         0,
         true,
         {},
         1,
         ": has no Inp32 and IsInpOutDriverOpen export",
         "another program's DLL of that name",
         1},
        {"a closed driver",
         0,
         true,
         {"IsInpOutDriverOpen", "Inp32"},
         0,
         "its driver is not open (IsInpOutDriverOpen returned FALSE)",
         "The DLL installs it the first time a program that uses it runs as administrator: "
         "start quorin once as administrator",
         1},
    };
    const std::vector<const char*> advices = {"put InpOut32's", "Windows would not load",
                                              "another program's DLL", "The DLL installs it"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeWindowsPortCalls fake;
        fake.loadError = c.loadError;
        fake.dllBesideProgram = c.beside;
        fake.exports = c.exports;
        fake.driverOpen = c.driverOpen;
        fake.dllHead = c.head;
        FakeWindowsSystemCalls policy;
        const StatusPortAccess access =
            openStatusPort({}, {fake, policy}, [](const std::string&) {});

        ASSERT_FALSE(access.ok());
        EXPECT_EQ(_inp(base::kLpt1Status), kReadFailed) << "nothing is installed";
        const std::string& message = access.message();
        EXPECT_THAT(message, HasSubstr("msvcrt.dll _inp(0x379): exception 0xC0000096 "
                                       "(privileged instruction)"));
        EXPECT_THAT(message, HasSubstr(std::string(kInpOutDllName) +
                                       " (from the program's folder or the system folder)"));
        EXPECT_THAT(message, HasSubstr(c.inpOutReason));
        EXPECT_LT(message.find("msvcrt.dll _inp"), message.find(kInpOutDllName))
            << "in the order tried";
        EXPECT_THAT(message, HasSubstr(c.advice));
        for (const char* other : advices) {
            if (std::string(c.advice).find(other) == std::string::npos) {
                EXPECT_THAT(message, Not(HasSubstr(other))) << "another cause's advice";
            }
        }
        EXPECT_EQ(message.back(), '\n');
        EXPECT_EQ(fake.freed, c.freed) << "a loaded DLL that is refused is unloaded";
        EXPECT_EQ(fake.inp32Ports.size(), 0u) << "a refused DLL is never read";
        EXPECT_EQ(policy.valuesRead.empty(), c.driverOpen != 0)
            << "the driver policy is read only when the driver does not run";
    }
}

// A driver that does not run, with memory integrity or the vulnerable driver block list on: the
// message says that Windows refuses the driver, that administrator cannot help, and what the
// user can choose. Both switches are read from the keys Windows keeps them in.
TEST_F(WindowsOpenStatusPort, ADriverThatWindowsRefusesIsToldApartFromOneNotYetInstalled) {
    const std::wstring hvciKey =
        L"SYSTEM\\CurrentControlSet\\Control\\DeviceGuard\\Scenarios\\"
        L"HypervisorEnforcedCodeIntegrity";
    const std::wstring ciKey = L"SYSTEM\\CurrentControlSet\\Control\\CI\\Config";
    struct Case {
        const char* name;
        unsigned long hvci;       // the Enabled value; 2: absent
        unsigned long blocklist;  // VulnerableDriverBlocklistEnable; 2: absent
        bool memoryIntegritySaid;
        bool blocklistSaid;
    };
    for (const Case& c :
         {Case{"neither switch set", 2, 2, false, false},
          Case{"both switches off", 0, 0, false, false},
          Case{"memory integrity on", 1, 0, true, false},
          Case{"the block list on", 2, 1, false, true}, Case{"both on", 1, 1, true, true}}) {
        SCOPED_TRACE(c.name);
        FakeWindowsPortCalls fake;
        fake.workingInpOut();
        fake.driverOpen = 0;
        FakeWindowsSystemCalls policy;
        if (c.hvci != 2) policy.dwords[{hvciKey, L"Enabled"}] = c.hvci;
        if (c.blocklist != 2)
            policy.dwords[{ciKey, L"VulnerableDriverBlocklistEnable"}] = c.blocklist;
        const StatusPortAccess access =
            openStatusPort({}, {fake, policy}, [](const std::string&) {});

        ASSERT_FALSE(access.ok());
        const std::string& message = access.message();
        EXPECT_THAT(policy.valuesRead, ElementsAre(hvciKey + L"\\Enabled",
                                                   ciKey + L"\\VulnerableDriverBlocklistEnable"));
        EXPECT_EQ(
            message.find("Memory integrity (Windows Security > Device security > Core "
                         "isolation) is on, and it refuses InpOut32's driver") != std::string::npos,
            c.memoryIntegritySaid);
        EXPECT_EQ(message.find("turn memory integrity off") != std::string::npos,
                  c.memoryIntegritySaid);
        EXPECT_EQ(
            message.find("The Microsoft Vulnerable Driver Blocklist is on") != std::string::npos,
            c.blocklistSaid);
        EXPECT_EQ(message.find("turn the block list off") != std::string::npos, c.blocklistSaid);
        const bool refusedByWindows = c.memoryIntegritySaid || c.blocklistSaid;
        EXPECT_EQ(message.find("Your choices:") != std::string::npos, refusedByWindows);
        EXPECT_EQ(message.find("reads it through the kernel's own driver") != std::string::npos,
                  refusedByWindows);
        EXPECT_EQ(message.find("start quorin once as administrator") != std::string::npos,
                  !refusedByWindows)
            << "administrator cannot load a driver Windows refuses";
    }
}

TEST_F(WindowsOpenStatusPort, AProbeThatRaisesAnyExceptionRefusesTheCrtWayWithThatException) {
    struct Case {
        unsigned long exception;
        const char* reason;
    };
    for (const Case& c : {Case{0x80000100UL, "exception 0x80000100 (not implemented"},
                          Case{0xC0000005UL, "exception 0xC0000005 (access violation)"},
                          Case{0xFFFFFFFFUL, "did not return within 5 s"}}) {
        FakeWindowsPortCalls fake;
        fake.crtAnswers = {Fault{c.exception}};
        fake.workingInpOut();
        const StatusPortAccess access =
            openStatusPort({}, {fake, system}, [](const std::string&) {});
        ASSERT_TRUE(access.ok()) << "the next way is tried";
        EXPECT_EQ(access.method(), kInpOutDllName);
        EXPECT_EQ(fake.probes, 1);
        EXPECT_EQ(fake.crtPorts.size(), 1u) << "a refused _inp is never read again";

        FakeWindowsPortCalls refused;
        refused.crtAnswers = {Fault{c.exception}};
        const StatusPortAccess none =
            openStatusPort({}, {refused, system}, [](const std::string&) {});
        EXPECT_THAT(none.message(), HasSubstr(std::string("msvcrt.dll _inp(0x379): ") + c.reason));
    }
}

TEST_F(WindowsOpenStatusPort, WithoutAnInpInTheCrtTheMessageSaysSoAndInpOutIsStillTried) {
    calls.crtExports = false;
    const StatusPortAccess access = open();

    ASSERT_FALSE(access.ok());
    EXPECT_TRUE(calls.crtPorts.empty()) << "no _inp to call";
    EXPECT_THAT(access.message(), HasSubstr("msvcrt.dll has no _inp"));
    EXPECT_EQ(calls.loadedNames.size(), 1u);
}

// The CRT way read at start-up and faults later (I/O access taken away): _inp fails, one line
// tells it, the run of failures stays quiet, and a read that works again ends the run.
TEST_F(WindowsOpenStatusPort, ALaterFaultOfTheCrtInpIsAFailedReadReportedOnce) {
    calls.crtAnswers = {std::uint8_t{0x10}, std::uint8_t{0x20}, Fault{0xC0000096UL},
                        Fault{0xC0000096UL}, std::uint8_t{0x30}};
    const StatusPortAccess access = open();
    ASSERT_TRUE(access.ok()) << access.message();

    EXPECT_EQ(_inp(base::kLpt1Status), 0x20);
    EXPECT_EQ(_inp(base::kLpt1Status), kReadFailed);
    EXPECT_EQ(_inp(base::kLpt1Status), kReadFailed);
    EXPECT_EQ(_inp(base::kLpt1Status), 0x30);
    EXPECT_THAT(lines, ElementsAre("quorin: cannot read the parallel port status: msvcrt.dll "
                                   "_inp(0x379): exception 0xC0000096 (privileged instruction)"));
}

// A DLL of InpOut32's name whose Inp32 faults at its first call (one that executes the IN
// instruction itself, refused in user mode; or that faults otherwise) is refused with the fault
// and what to do, and unloaded; the program goes on to say so instead of ending on the fault.
TEST_F(WindowsOpenStatusPort, AnInp32ThatFaultsAtItsFirstCallIsRefusedWithTheFault) {
    struct Case {
        unsigned long exception;
        const char* reason;
    };
    for (const Case& c : {Case{0xC0000096UL, "exception 0xC0000096 (privileged instruction)"},
                          Case{0xC0000005UL, "exception 0xC0000005 (access violation)"},
                          Case{0xFFFFFFFFUL, "did not return within 5 s"}}) {
        FakeWindowsPortCalls fake;
        fake.workingInpOut();
        fake.inp32Faults = {c.exception};
        const StatusPortAccess access =
            openStatusPort({}, {fake, system}, [](const std::string&) {});
        ASSERT_FALSE(access.ok()) << c.reason;
        EXPECT_EQ(access.exitStatus(), 1);
        EXPECT_THAT(access.message(),
                    HasSubstr(std::string(kInpOutDllName) +
                              " (from the program's folder or the system folder): Inp32(0x379) "
                              "failed: " +
                              c.reason));
        EXPECT_THAT(access.message(), HasSubstr("faulted instead of reading through a driver"));
        EXPECT_EQ(fake.inp32Probes, 1);
        EXPECT_EQ(fake.inp32Ports.size(), 1u) << "a refused Inp32 is never called again";
        EXPECT_EQ(fake.freed, fake.loaded) << "the DLL is unloaded again";
        EXPECT_EQ(_inp(base::kLpt1Status), kReadFailed) << "nothing is installed";
    }
}

// InpOut32 read at start-up and its Inp32 faults later: as the CRT way, a failed read, told once.
TEST_F(WindowsOpenStatusPort, ALaterFaultOfInp32IsAFailedReadReportedOnce) {
    calls.workingInpOut();
    calls.inp32Faults = {0, 0, 0xC0000096UL, 0xC0000096UL, 0};
    const StatusPortAccess access = open();
    ASSERT_TRUE(access.ok()) << access.message();
    ASSERT_EQ(access.method(), kInpOutDllName);

    EXPECT_EQ(_inp(base::kLpt1Status), 0x78);
    EXPECT_EQ(_inp(base::kLpt1Status), kReadFailed);
    EXPECT_EQ(_inp(base::kLpt1Status), kReadFailed);
    EXPECT_EQ(_inp(base::kLpt1Status), 0x78);
    EXPECT_THAT(lines, ElementsAre(std::string("quorin: cannot read the parallel port status: ") +
                                   kInpOutDllName +
                                   " Inp32(0x379): exception 0xC0000096 (privileged instruction)"));
}

}  // namespace
}  // namespace port
