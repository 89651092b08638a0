// SPDX-License-Identifier: MIT
// The fault guard on a real IN instruction: under Wine (and on Windows NT without I/O access)
// the CPU refuses it with a privileged-instruction exception, which the guard turns into a
// failed read only inside a guarded call.
#include "port/windows_fault_guard.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace port {
namespace {

constexpr unsigned long kPrivilegedInstruction = 0xC0000096UL;

// One IN AL, DX, as the C runtime's _inp executes it.
int __cdecl inByte(unsigned short portNumber) {
    unsigned char value = 0;
    __asm__ volatile("inb %1, %0" : "=a"(value) : "Nd"(portNumber));
    return value;
}

int __cdecl constantByte(unsigned short portNumber) { return 0x100 | (portNumber & 0xFF); }

// What Wine's msvcrt does for its _inp: raise an exception that may not be continued.
constexpr unsigned long kWineStub = 0x80000100UL;
int __cdecl unimplemented(unsigned short) {
    RaiseException(kWineStub, EXCEPTION_NONCONTINUABLE, 0, nullptr);
    return 0;
}

// An InpOut32-shaped Inp32 that executes the IN itself, as one for Windows 95 does; and one that
// writes through a null pointer. The port comes as a short.
short __stdcall inp32In(short portNumber) {
    unsigned char value = 0;
    const auto dx = static_cast<unsigned short>(portNumber);
    __asm__ volatile("inb %1, %0" : "=a"(value) : "Nd"(dx));
    return value;
}
short __stdcall inp32Null(short) {
    *static_cast<volatile int*>(nullptr) = 1;
    return 0;
}
short __stdcall inp32Constant(short portNumber) {
    return static_cast<short>(0x7F00 | (static_cast<unsigned short>(portNumber) & 0xFF));
}

int __cdecl neverReturns(unsigned short) {
    Sleep(INFINITE);
    return 0;
}

// A handler last in the chain that sees what the guard let through, and steps over the IN so
// that the test goes on.
std::vector<unsigned long> g_passedOn;
LONG CALLBACK lastHandler(EXCEPTION_POINTERS* info) {
    const unsigned long code = info->ExceptionRecord->ExceptionCode;
    if (code != kPrivilegedInstruction) return EXCEPTION_CONTINUE_SEARCH;
#if defined(__i386__)
    const auto* ip = reinterpret_cast<const unsigned char*>(info->ContextRecord->Eip);
    const std::size_t length = portInputInstructionLength(ip);
    if (length == 0) return EXCEPTION_CONTINUE_SEARCH;
    info->ContextRecord->Eip += static_cast<DWORD>(length);
#else
    const auto* ip = reinterpret_cast<const unsigned char*>(info->ContextRecord->Rip);
    const std::size_t length = portInputInstructionLength(ip);
    if (length == 0) return EXCEPTION_CONTINUE_SEARCH;
    info->ContextRecord->Rip += length;
#endif
    g_passedOn.push_back(code);
    return EXCEPTION_CONTINUE_EXECUTION;
}

class FaultGuard : public ::testing::Test {
  protected:
    void SetUp() override {
        g_passedOn.clear();
        m_handler = AddVectoredExceptionHandler(0, lastHandler);
        ASSERT_NE(m_handler, nullptr);
    }
    void TearDown() override { RemoveVectoredExceptionHandler(m_handler); }

  private:
    PVOID m_handler = nullptr;
};

// A guarded call's byte, or nothing; and the exception that stopped it, or 0.
std::optional<std::uint8_t> byteOf(const GuardedInp& result) {
    if (!result) return std::nullopt;
    return *result;
}
unsigned long faultOf(const GuardedInp& result) { return result ? 0 : result.failure().exception; }

TEST_F(FaultGuard, ARefusedInInsideTheGuardIsAFailedReadAndTheThreadGoesOn) {
    const GuardedInp refused = callGuarded(&inByte, 0x379);
    // A byte with no fault anywhere: the port is this process's. A byte after the last handler
    // stepped over the IN is the guard's fault, not a reason to skip.
    if (byteOf(refused) && g_passedOn.empty()) {
        GTEST_SKIP() << "this process may use port 0x379 (it read " << int{*byteOf(refused)} << ")";
    }
    EXPECT_EQ(faultOf(refused), kPrivilegedInstruction);
    EXPECT_TRUE(g_passedOn.empty()) << "the guard handles its own call's fault";

    // The guard leaves no trace: the next guarded call gives its byte (the low eight bits).
    const GuardedInp next = callGuarded(&constantByte, 0x379);
    ASSERT_TRUE(byteOf(next));
    EXPECT_EQ(*byteOf(next), 0x79);
    EXPECT_EQ(faultOf(next), 0u);
}

TEST_F(FaultGuard, OutsideAGuardedCallTheFaultGoesOnToTheOtherHandlers) {
    // Registers the guard's handler (first in the chain) with a call that does not fault.
    ASSERT_TRUE(byteOf(callGuarded(&constantByte, 0x379)));
    inByte(0x379);
    if (g_passedOn.empty()) GTEST_SKIP() << "this process may use port 0x379";
    EXPECT_EQ(g_passedOn, std::vector<unsigned long>{kPrivilegedInstruction});
}

// The probe survives any routine: one that reads, one whose IN is refused, one that raises an
// exception nothing may continue, one that never returns.
TEST_F(FaultGuard, TheProbeGivesTheByteOrTheExceptionThatEndedItsThread) {
    const GuardedInp read = probeGuarded(&constantByte, 0x379);
    ASSERT_TRUE(byteOf(read));
    EXPECT_EQ(*byteOf(read), 0x79);

    const GuardedInp stub = probeGuarded(&unimplemented, 0x379);
    EXPECT_FALSE(byteOf(stub));
    EXPECT_EQ(faultOf(stub), kWineStub);

    const GuardedInp hung = probeGuarded(&neverReturns, 0x379, 200);
    EXPECT_FALSE(byteOf(hung));
    EXPECT_EQ(faultOf(hung), kProbeTimedOut);

    const GuardedInp refused = probeGuarded(&inByte, 0x379);
    if (!byteOf(refused)) {
        EXPECT_EQ(faultOf(refused), kPrivilegedInstruction);
    }
    EXPECT_TRUE(g_passedOn.empty()) << "the probe's exceptions go to no other handler";

    // And the reading thread is guarded as before.
    EXPECT_EQ(byteOf(callGuarded(&constantByte, 0x312)), std::optional<std::uint8_t>(0x12));
}

// A DLL's Inp32 under the same guards: its byte (low bits of the short, the port passed whole as
// its bits), a refused IN in it a failed read, and any fault of its first call, the probe's, an
// exception reported instead of the end of the program.
TEST_F(FaultGuard, AnInp32IsGuardedAsTheCrtsInpIs) {
    EXPECT_EQ(byteOf(callGuarded(&inp32Constant, 0xE011)), std::optional<std::uint8_t>(0x11));
    EXPECT_EQ(byteOf(probeGuarded(&inp32Constant, 0xE011)), std::optional<std::uint8_t>(0x11));

    const GuardedInp crashed = probeGuarded(&inp32Null, 0x379);
    EXPECT_FALSE(byteOf(crashed));
    EXPECT_EQ(faultOf(crashed), 0xC0000005UL);

    const GuardedInp refused = callGuarded(&inp32In, 0x379);
    if (byteOf(refused) && g_passedOn.empty()) GTEST_SKIP() << "this process may use port 0x379";
    EXPECT_EQ(faultOf(refused), kPrivilegedInstruction);
    EXPECT_EQ(faultOf(probeGuarded(&inp32In, 0x379)), kPrivilegedInstruction);
    EXPECT_TRUE(g_passedOn.empty()) << "the guard handles its own calls' faults";
}

TEST(FaultGuardInstruction, OnlyTheInInstructionsAreSteppedOverByTheirLength) {
    struct Case {
        std::vector<unsigned char> code;
        std::size_t length;
    };
    const std::vector<Case> cases = {
        {{0xEC, 0x90}, 1},        // IN AL, DX
        {{0xED, 0x90}, 1},        // IN EAX, DX
        {{0x66, 0xED, 0x90}, 2},  // IN AX, DX
        {{0xE4, 0x79}, 2},        // IN AL, 0x79
        {{0xE5, 0x79}, 2},        // IN EAX, 0x79
        {{0x66, 0xE5, 0x79}, 3},  // IN AX, 0x79
        {{0xEE, 0x90}, 0},        // OUT DX, AL: quorin never writes, and the guard never skips it
        {{0xFA, 0x90}, 0},        // CLI
        {{0xF4, 0x90}, 0},        // HLT
        {{0x66, 0x90, 0x90}, 0},  // a prefixed NOP
    };
    for (const Case& c : cases) {
        EXPECT_EQ(portInputInstructionLength(c.code.data()), c.length)
            << "opcode " << std::hex << int{c.code[0]} << " " << int{c.code[1]};
    }
}

// msvcrt's own _inp, through the real calls: on this system a byte, the refused instruction, or
// (under Wine) the unimplemented function's exception; never the end of the program.
TEST(RealCrtInp, TheCrtsInpProbeGivesAByteOrAnException) {
    WindowsPortCalls& calls = windowsPortCalls();
    if (!calls.crtHasInp()) GTEST_SKIP() << "this msvcrt.dll has no _inp";
    const GuardedInp result = calls.probeCrtInp(0x379);
    if (!byteOf(result)) {
        EXPECT_TRUE(faultOf(result) == kPrivilegedInstruction || faultOf(result) == kWineStub)
            << std::hex << faultOf(result);
    }
}

}  // namespace
}  // namespace port
