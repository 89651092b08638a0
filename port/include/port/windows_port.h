// SPDX-License-Identifier: MIT
// The ways to a parallel port's status register on Windows, tried in a fixed order until one
// works: the C runtime's _inp (msvcrt.dll), then the InpOut32 driver's DLL; and the calls they
// make, behind one interface.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "port/refused_ways.h"
#include "port/status_register.h"

namespace port {

// The InpOut32 DLL of this build's word size.
#if defined(_WIN64)
inline constexpr const wchar_t* kInpOutDll = L"inpoutx64.dll";
inline constexpr const char* kInpOutDllName = "inpoutx64.dll";
#else
inline constexpr const wchar_t* kInpOutDll = L"inpout32.dll";
inline constexpr const char* kInpOutDllName = "inpout32.dll";
#endif

// Where a port DLL may be loaded from: the program's own folder and the system folder
// (LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32), for the DLL and for what
// it loads in turn. Never the current directory or PATH, where anyone could have put a DLL of
// that name for the program to run.
inline constexpr unsigned long kPortDllSearch = 0x00000200UL | 0x00000800UL;

// The InpOut32 exports quorin calls, as the DLL declares them. Out32 is never looked up: quorin
// writes to no port.
using IsInpOutDriverOpenFunction = int(__stdcall*)();
using Inp32Function = short(__stdcall*)(short);
inline constexpr const char* kIsInpOutDriverOpenExport = "IsInpOutDriverOpen";
inline constexpr const char* kInp32Export = "Inp32";

// The exception that stopped a port-input instruction under the fault guard (on Windows NT,
// EXCEPTION_PRIV_INSTRUCTION when the process was given no I/O access), or kProbeTimedOut.
struct Fault {
    unsigned long exception = 0;
};
// A port-input routine (msvcrt's _inp, a DLL's Inp32) called once under the fault guard: the byte,
// or the fault that stopped it.
using GuardedInp = base::Result<std::uint8_t, Fault>;

// The system calls the Windows ways make, behind one interface so that tests can stand in.
class WindowsPortCalls {
  public:
    virtual ~WindowsPortCalls() = default;
    // Whether the C runtime (msvcrt.dll) exports _inp: the 32-bit one does, the 64-bit one not.
    virtual bool crtHasInp() = 0;
    // The first call of msvcrt's _inp(port), made once before any read: any exception it raises
    // (a refused IN; under Wine, whose _inp is not implemented, a stub's) is reported, never
    // fatal.
    virtual GuardedInp probeCrtInp(std::uint16_t port) = 0;
    // A later read: msvcrt's _inp(port), with a privileged-instruction fault turned into a
    // failed read.
    virtual GuardedInp crtInp(std::uint16_t port) = 0;
    // The same two for a loaded DLL's Inp32: its first call, made once before any read (a DLL of
    // that name that executes the IN instruction itself, as InpOut32 for Windows 95 did, or that
    // faults otherwise, is reported, never fatal), and a later read (a refused IN inside it is a
    // failed read).
    virtual GuardedInp probeInp32(Inp32Function function, std::uint16_t port) = 0;
    virtual GuardedInp callInp32(Inp32Function function, std::uint16_t port) = 0;
    // LoadLibraryExW(name, nullptr, flags): the module, or GetLastError's code.
    virtual base::SystemResult<void*> loadLibrary(const wchar_t* name, unsigned long flags) = 0;
    // GetProcAddress: null when the module has no such export.
    virtual void* procAddress(void* module, const char* name) = 0;
    virtual void freeLibrary(void* module) = 0;
    // Whether a file of that name is in the program's own folder (beside quorin.exe).
    virtual bool besideProgram(const wchar_t* name) = 0;
    // Up to `size` first bytes of the file of that name that the DLL search finds first: the
    // program's folder's, else the system folder's; empty when neither can be read.
    virtual std::string fileHead(const wchar_t* name, std::size_t size) = 0;
};

// Way 1: msvcrt.dll's _inp on `statusPort`, kept only when its probe returns a byte.
WayResult openCrtInp(WindowsPortCalls& calls, std::uint16_t statusPort);

struct InpOutOpening {
    WayResult way;
    InpOutRefusal refusal = InpOutRefusal::None;
};

// Way 2: the InpOut32 DLL, from the program's folder or the system folder only, kept only when
// it says its driver is open and a first read of `statusPort` returns without an exception.
InpOutOpening openInpOut(WindowsPortCalls& calls, std::uint16_t statusPort);

// The first way that opened and read the register, or what every way found instead.
using WindowsRegisterSearch = base::Result<std::unique_ptr<StatusRegister>, WindowsWaysRefused>;

// The CRT's _inp, then InpOut32, on `statusPort`.
WindowsRegisterSearch findWindowsStatusRegister(WindowsPortCalls& calls, std::uint16_t statusPort);

// The real calls of this process.
WindowsPortCalls& windowsPortCalls();

}  // namespace port
