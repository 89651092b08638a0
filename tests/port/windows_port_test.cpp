// SPDX-License-Identifier: MIT
// The Windows ways to the port over fake calls: which way wins, where the DLL may come from,
// which exports are used, the refusal, and failed reads later.
#include "port/windows_port.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "port/inp.h"

namespace port {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Stands in for msvcrt's _inp, LoadLibraryExW and the InpOut32 DLL's exports.
class FakeWindowsPortCalls final : public WindowsPortCalls {
  public:
    FakeWindowsPortCalls() { s_current = this; }
    ~FakeWindowsPortCalls() override { s_current = nullptr; }

    // --- msvcrt's _inp: its answers, one per read; the last one repeats.
    bool crtExports = true;
    std::deque<GuardedInp> crtAnswers{{std::nullopt, 0xC0000096UL}};
    std::vector<std::uint16_t> crtPorts;  // probes and reads
    int probes = 0;

    // --- the DLL: whether it loads (else the error), its exports, its driver and its byte.
    unsigned long loadError = 126;
    std::vector<std::string> exports{"IsInpOutDriverOpen", "Inp32", "Out32"};
    int driverOpen = 1;
    short inp32Value = 0x78;

    // What the program did.
    std::vector<std::wstring> loadedNames;
    std::vector<unsigned long> loadFlags;
    std::vector<std::string> lookedUp;
    std::vector<short> inp32Ports;
    int loaded = 0;
    int freed = 0;

    bool crtHasInp() override { return crtExports; }
    GuardedInp probeCrtInp(std::uint16_t port) override {
        ++probes;
        return crtInp(port);
    }
    GuardedInp crtInp(std::uint16_t port) override {
        crtPorts.push_back(port);
        const GuardedInp answer = crtAnswers.front();
        if (crtAnswers.size() > 1) crtAnswers.pop_front();
        return answer;
    }
    void* loadLibrary(const wchar_t* name, unsigned long flags, unsigned long& error) override {
        loadedNames.emplace_back(name);
        loadFlags.push_back(flags);
        error = loadError;
        if (loadError != 0) return nullptr;
        ++loaded;
        return &m_module;
    }
    void* procAddress(void* module, const char* name) override {
        EXPECT_EQ(module, &m_module);
        lookedUp.emplace_back(name);
        const std::string wanted = name;
        bool present = false;
        for (const std::string& e : exports) present = present || e == wanted;
        if (!present) return nullptr;
        if (wanted == "IsInpOutDriverOpen") return reinterpret_cast<void*>(&isOpen);
        if (wanted == "Inp32") return reinterpret_cast<void*>(&inp32);
        return reinterpret_cast<void*>(&out32);
    }
    void freeLibrary(void* module) override {
        EXPECT_EQ(module, &m_module);
        ++freed;
    }

    // The DLL works: it loads, its driver is open, the CRT's _inp faults.
    void workingInpOut() { loadError = 0; }

  private:
    static int __stdcall isOpen() { return s_current->driverOpen; }
    static short __stdcall inp32(short port) {
        s_current->inp32Ports.push_back(port);
        return s_current->inp32Value;
    }
    static void __stdcall out32(short, short) { ADD_FAILURE() << "Out32 was called"; }

    static FakeWindowsPortCalls* s_current;
    int m_module = 0;
};
FakeWindowsPortCalls* FakeWindowsPortCalls::s_current = nullptr;

class WindowsOpenStatusPort : public ::testing::Test {
  protected:
    void TearDown() override { installReader(nullptr); }
    StatusPortAccess open() {
        return openStatusPort(calls, [this](const std::string& l) { lines.push_back(l); });
    }

    FakeWindowsPortCalls calls;
    std::vector<std::string> lines;
};

TEST_F(WindowsOpenStatusPort, TheCrtInpIsTriedFirstAndWhenItReadsNoDllIsLoaded) {
    calls.crtAnswers = {{0x7F, 0}};
    calls.workingInpOut();
    const StatusPortAccess access = open();

    ASSERT_TRUE(access.ok()) << access.message();
    EXPECT_EQ(access.method(), "msvcrt.dll _inp");
    EXPECT_EQ(_inp(kStatusPort), 0x7F);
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
    EXPECT_EQ(_inp(kStatusPort), 0x40);
    EXPECT_THAT(calls.inp32Ports, ElementsAre(0x379, 0x379)) << "the test read, then ours";
    EXPECT_THAT(calls.lookedUp, Not(::testing::Contains("Out32"))) << "quorin writes no port";
    EXPECT_EQ(calls.freed, 0) << "the DLL stays loaded while it is read";

    access = StatusPortAccess(nullptr, "ended");
    EXPECT_EQ(calls.freed, 1) << "ending the access unloads the DLL";
    EXPECT_EQ(_inp(kStatusPort), kReadFailed) << "and uninstalls the reader";
}

// Each way InpOut32 can be refused, after the CRT's _inp faulted: the message names both in the
// order tried, and a DLL that was loaded is unloaded again.
TEST_F(WindowsOpenStatusPort, EveryRefusalIsNamedInOneMessageWithHowToInstallADriver) {
    struct Case {
        const char* name;
        unsigned long loadError;
        std::vector<std::string> exports;
        int driverOpen;
        const char* inpOutReason;
        int freed;
    };
    const std::vector<Case> cases = {
        {"no DLL", 126, {"IsInpOutDriverOpen", "Inp32"}, 1, ": not found (error 126)", 0},
        {"a DLL of the other word size", 193, {}, 1, "not a DLL for this program's word size", 0},
        {"another DLL of that name",
         0,
         {"IsInpOutDriverOpen", "Out32"},
         1,
         ": has no Inp32 export, so it is not InpOut32's DLL",
         1},
        {"an older DLL", 0, {"Inp32"}, 1, ": has no IsInpOutDriverOpen export", 1},
        {"a closed driver",
         0,
         {"IsInpOutDriverOpen", "Inp32"},
         0,
         "its driver is not open (IsInpOutDriverOpen returned FALSE)",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeWindowsPortCalls fake;
        fake.loadError = c.loadError;
        fake.exports = c.exports;
        fake.driverOpen = c.driverOpen;
        const StatusPortAccess access = openStatusPort(fake, [](const std::string&) {});

        ASSERT_FALSE(access.ok());
        EXPECT_EQ(_inp(kStatusPort), kReadFailed) << "nothing is installed";
        const std::string& message = access.message();
        EXPECT_THAT(message, HasSubstr("msvcrt.dll _inp(0x379): exception 0xC0000096 "
                                       "(privileged instruction)"));
        EXPECT_THAT(message, HasSubstr(std::string(kInpOutDllName) +
                                       " (from the program's folder or the system folder)"));
        EXPECT_THAT(message, HasSubstr(c.inpOutReason));
        EXPECT_LT(message.find("msvcrt.dll _inp"), message.find(kInpOutDllName))
            << "in the order tried";
        EXPECT_THAT(message, HasSubstr("beside quorin.exe"));
        EXPECT_THAT(message, HasSubstr("as administrator"));
        EXPECT_EQ(message.back(), '\n');
        EXPECT_EQ(fake.freed, c.freed) << "a loaded DLL that is refused is unloaded";
        EXPECT_EQ(fake.inp32Ports.size(), 0u) << "a refused DLL is never read";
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
        fake.crtAnswers = {{std::nullopt, c.exception}};
        fake.workingInpOut();
        const StatusPortAccess access = openStatusPort(fake, [](const std::string&) {});
        ASSERT_TRUE(access.ok()) << "the next way is tried";
        EXPECT_EQ(access.method(), kInpOutDllName);
        EXPECT_EQ(fake.probes, 1);
        EXPECT_EQ(fake.crtPorts.size(), 1u) << "a refused _inp is never read again";

        FakeWindowsPortCalls refused;
        refused.crtAnswers = {{std::nullopt, c.exception}};
        const StatusPortAccess none = openStatusPort(refused, [](const std::string&) {});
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
    calls.crtAnswers = {{0x10, 0},
                        {0x20, 0},
                        {std::nullopt, 0xC0000096UL},
                        {std::nullopt, 0xC0000096UL},
                        {0x30, 0}};
    const StatusPortAccess access = open();
    ASSERT_TRUE(access.ok()) << access.message();

    EXPECT_EQ(_inp(kStatusPort), 0x20);
    EXPECT_EQ(_inp(kStatusPort), kReadFailed);
    EXPECT_EQ(_inp(kStatusPort), kReadFailed);
    EXPECT_EQ(_inp(kStatusPort), 0x30);
    EXPECT_THAT(lines, ElementsAre("quorin: cannot read the parallel port status: msvcrt.dll "
                                   "_inp(0x379): exception 0xC0000096 (privileged instruction)"));
}

}  // namespace
}  // namespace port
