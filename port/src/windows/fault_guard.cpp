// SPDX-License-Identifier: MIT
// The vectored exception handler that turns a refused IN instruction into a failed read, for
// msvcrt's _inp and a DLL's Inp32 alike.
#include <windows.h>

#include <atomic>
#include <cstddef>

#include "port/windows_fault_guard.h"

namespace port {
namespace {

// The thread whose guarded call is running (0: none), and the exception that stopped it. One
// thread reads the port at a time: the one that calls _inp, or the probe's own.
std::atomic<DWORD> g_guardedThread{0};
std::atomic<DWORD> g_fault{0};
// The probe's thread while it runs (0: none): any exception on it ends it.
std::atomic<DWORD> g_probeThread{0};

// The length of the refused IN instruction the thread stopped at; 0 when it stopped at anything
// else, which the guard cannot step over.
std::size_t refusedInputLength(const EXCEPTION_RECORD& record, const CONTEXT& context) {
    if (record.ExceptionCode != EXCEPTION_PRIV_INSTRUCTION) return 0;
#if defined(__i386__)
    return portInputInstructionLength(reinterpret_cast<const unsigned char*>(context.Eip));
#elif defined(__x86_64__)
    return portInputInstructionLength(reinterpret_cast<const unsigned char*>(context.Rip));
#else
    return 0;
#endif
}

LONG CALLBACK onException(EXCEPTION_POINTERS* info) {
    const DWORD thread = GetCurrentThreadId();
    if (g_guardedThread.load() != thread) return EXCEPTION_CONTINUE_SEARCH;
    const DWORD exception = info->ExceptionRecord->ExceptionCode;
    CONTEXT* context = info->ContextRecord;
    const std::size_t length = refusedInputLength(*info->ExceptionRecord, *context);
    if (length == 0) {
        if (g_probeThread.load() != thread) return EXCEPTION_CONTINUE_SEARCH;
        // The probe's thread holds nothing of the program's: it may end here, where the
        // exception cannot be continued or stepped over.
        g_fault.store(exception);
        ExitThread(exception);
    }
#if defined(__i386__)
    context->Eip += static_cast<DWORD>(length);
    context->Eax = 0xFF;  // what an unconnected port would float to; the caller ignores it
#elif defined(__x86_64__)
    context->Rip += length;
    context->Rax = 0xFF;
#endif
    g_fault.store(EXCEPTION_PRIV_INSTRUCTION);
    return EXCEPTION_CONTINUE_EXECUTION;
}

// Registered once, first in the chain, and left in place: it does nothing outside a guarded
// call.
void registerHandler() {
    static const PVOID handle = AddVectoredExceptionHandler(1, onException);
    (void)handle;
}

// One of the two kinds of port-input routine; the byte is in the low bits of what it gives.
struct PortRoutine {
    PortInputFunction crt = nullptr;
    Inp32Function inp32 = nullptr;

    int operator()(std::uint16_t port) const {
        // Inp32 takes the port as a short: 0xe011 is passed as its bits.
        return crt != nullptr ? crt(port) : inp32(static_cast<short>(port));
    }
};

GuardedInp callRoutineGuarded(PortRoutine input, std::uint16_t port) {
    registerHandler();
    g_fault.store(0);
    g_guardedThread.store(GetCurrentThreadId());
    const int value = input(port);
    g_guardedThread.store(0);
    const DWORD fault = g_fault.exchange(0);
    if (fault != 0) return Fault{fault};
    return static_cast<std::uint8_t>(value & 0xFF);
}

struct Probe {
    PortRoutine input;
    std::uint16_t port;
    GuardedInp result = Fault{};
};

DWORD WINAPI runProbe(LPVOID parameter) {
    auto* probe = static_cast<Probe*>(parameter);
    g_probeThread.store(GetCurrentThreadId());
    probe->result = callRoutineGuarded(probe->input, probe->port);
    g_probeThread.store(0);
    return 0;
}

GuardedInp probeRoutineGuarded(PortRoutine input, std::uint16_t port, unsigned long timeoutMs) {
    registerHandler();
    auto* probe = new Probe{input, port};
    g_fault.store(0);
    HANDLE thread = CreateThread(nullptr, 0, runProbe, probe, 0, nullptr);
    if (thread == nullptr) {
        delete probe;
        return Fault{GetLastError()};
    }
    const DWORD waited = WaitForSingleObject(thread, timeoutMs);
    CloseHandle(thread);
    if (waited != WAIT_OBJECT_0) {
        // A routine that never returns is never called again; its thread is left waiting (not
        // terminated, which could leave a lock it holds taken), and keeps its Probe.
        return Fault{kProbeTimedOut};
    }
    const DWORD ended = g_fault.exchange(0);
    g_guardedThread.store(0);
    g_probeThread.store(0);
    const GuardedInp result = ended != 0 ? GuardedInp{Fault{ended}} : probe->result;
    delete probe;
    return result;
}

}  // namespace

std::size_t portInputInstructionLength(const unsigned char* code) {
    std::size_t prefix = 0;
    if (code[0] == 0x66) prefix = 1;  // operand size: IN AX instead of IN EAX
    switch (code[prefix]) {
        case 0xEC:  // IN AL, DX
        case 0xED:  // IN eAX, DX
            return prefix + 1;
        case 0xE4:  // IN AL, imm8
        case 0xE5:  // IN eAX, imm8
            return prefix + 2;
        default:
            return 0;
    }
}

GuardedInp callGuarded(PortInputFunction input, std::uint16_t port) {
    return callRoutineGuarded({input, nullptr}, port);
}

GuardedInp callGuarded(Inp32Function input, std::uint16_t port) {
    return callRoutineGuarded({nullptr, input}, port);
}

GuardedInp probeGuarded(PortInputFunction input, std::uint16_t port, unsigned long timeoutMs) {
    return probeRoutineGuarded({input, nullptr}, port, timeoutMs);
}

GuardedInp probeGuarded(Inp32Function input, std::uint16_t port, unsigned long timeoutMs) {
    return probeRoutineGuarded({nullptr, input}, port, timeoutMs);
}

}  // namespace port
