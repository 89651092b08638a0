// SPDX-License-Identifier: MIT
// The ways to a parallel port's status register on Windows, tried in a fixed order until one
// works: the C runtime's _inp (msvcrt.dll), then the InpOut32 driver's DLL.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "port/port_opening.h"
#include "port/reporting_reader.h"
#include "port/status_port_access.h"
#include "port/status_register.h"
#include "port/windows_system_ports.h"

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

// The C runtime's _inp called once under the fault guard: the byte, or the code of the exception
// that stopped the instruction (on Windows NT, EXCEPTION_PRIV_INSTRUCTION when the process was
// given no I/O access).
struct GuardedInp {
    std::optional<std::uint8_t> value;
    unsigned long exception = 0;
};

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
    // LoadLibraryExW(name, nullptr, flags): the module, or null with GetLastError's code in
    // `error`.
    virtual void* loadLibrary(const wchar_t* name, unsigned long flags, unsigned long& error) = 0;
    // GetProcAddress: null when the module has no such export.
    virtual void* procAddress(void* module, const char* name) = 0;
    virtual void freeLibrary(void* module) = 0;
    // Whether a file of that name is in the program's own folder (beside quorin.exe).
    virtual bool besideProgram(const wchar_t* name) = 0;
    // Up to `size` first bytes of the file of that name that the DLL search finds first: the
    // program's folder's, else the system folder's; empty when neither can be read.
    virtual std::string fileHead(const wchar_t* name, std::size_t size) = 0;
};

// The real calls of this process.
WindowsPortCalls& windowsPortCalls();

// Way 1: msvcrt.dll's _inp on `statusPort`, kept only when its probe returns a byte.
WayResult openCrtInp(WindowsPortCalls& calls, std::uint16_t statusPort);

// Why InpOut32 gave no register; each has its own advice.
enum class InpOutRefusal {
    None,          // it opened
    NoDll,         // no DLL of its name beside the program or in the system folder
    NotLoaded,     // a DLL there that Windows would not load (word size, a DLL it needs, ...)
    NotInpOut,     // a DLL of that name without InpOut32's exports
    DriverClosed,  // InpOut32's DLL, but its driver is not running
    Faulted,       // its Inp32's first call raised an exception instead of reading the port
};

struct InpOutOpening {
    WayResult way;
    InpOutRefusal refusal = InpOutRefusal::None;
};

// Way 2: the InpOut32 DLL, from the program's folder or the system folder only, kept only when
// it says its driver is open and a first read of `statusPort` returns without an exception.
InpOutOpening openInpOut(WindowsPortCalls& calls, std::uint16_t statusPort);

struct WindowsAccessSearch {
    std::unique_ptr<StatusRegister> reg;  // the first way that opened and read; null if none
    std::vector<std::string> failures;    // one line for each way refused before it
    InpOutRefusal inpOutRefusal = InpOutRefusal::None;
};

// The CRT's _inp, then InpOut32, on `statusPort`.
WindowsAccessSearch findWindowsStatusRegister(WindowsPortCalls& calls, std::uint16_t statusPort);

// The port a request reads (LPT1 where Windows lists it, or the base asked for) opened through
// the first way that works: the register with the port's name and status port, or the refusal
// that says why, with what to do and each port Windows lists. `program` is named in messages.
PortOpening openWindowsPort(const PortRequest& request, const std::string& program,
                            WindowsPortCalls& calls, WindowsSystemCalls& system);

// Call once, on the thread that will call _inp, before any window exists. Opens the requested
// port (openWindowsPort) and installs it as _inp's reader: the program reads _inp(0x379), and the
// reader reads the port's own status register. Prints nothing; when nothing opens, the result's
// message is for the message box, and the program exits with status 1. Later read failures go to
// `readFailures` (stderr by default), once each.
StatusPortAccess openStatusPort(const PortRequest& request = {},
                                FailureSink readFailures = stderrSink());
// The same over other calls, for tests.
StatusPortAccess openStatusPort(const PortRequest& request, WindowsPortCalls& calls,
                                WindowsSystemCalls& system,
                                FailureSink readFailures = stderrSink());

}  // namespace port
