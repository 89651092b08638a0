// SPDX-License-Identifier: MIT
// The Windows ways to the status register, the order they are tried in, and the refusal.
#include <cstdio>
#include <string>
#include <utility>

#include "port/inp.h"
#include "port/windows_fault_guard.h"
#include "port/windows_port.h"

namespace port {
namespace {

constexpr const char* kCrtInpName = "msvcrt.dll _inp";

std::string hex(unsigned long value, int digits) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%0*lX", digits, value);
    return text;
}

// An exception code as a person reads it.
std::string describeException(unsigned long code) {
    if (code == kProbeTimedOut) return "did not return within 5 s";
    std::string text = "exception " + hex(code, 8);
    if (code == 0xC0000096UL) text += " (privileged instruction)";
    if (code == 0xC0000005UL) text += " (access violation)";
    if (code == 0x80000100UL) text += " (not implemented: Wine's msvcrt has no working _inp)";
    return text;
}

// A LoadLibraryExW error as a person reads it; the codes a port DLL's load meets are named.
std::string describeLoadError(unsigned long error) {
    switch (error) {
        case 126:  // ERROR_MOD_NOT_FOUND
            return "not found (error 126)";
        case 193:  // ERROR_BAD_EXE_FORMAT
            return "not a DLL for this program's word size (error 193)";
        case 87:  // ERROR_INVALID_PARAMETER: no LOAD_LIBRARY_SEARCH_* (Windows 7 without KB2533623)
            return "this Windows cannot restrict where a DLL is loaded from (error 87; Windows 7 "
                   "needs update KB2533623), so no port DLL is loaded";
        case 5:  // ERROR_ACCESS_DENIED
            return "access denied (error 5)";
        default:
            return "error " + std::to_string(error);
    }
}

// Way 1: the C runtime's _inp, each read under the fault guard.
class CrtInpRegister final : public StatusRegister {
  public:
    explicit CrtInpRegister(WindowsPortCalls& calls) : m_calls(calls) {}

    std::string path() const override { return kCrtInpName; }

    RegisterRead read() override {
        const GuardedInp result = m_calls.crtInp(kStatusPort);
        if (!result.value)
            return ReadFailure{ReadFailure::Kind::Fault, static_cast<int>(result.exception)};
        return *result.value;
    }

    std::string describeFailure(const ReadFailure& failure) const override {
        return std::string(kCrtInpName) + "(0x379): " +
               describeException(static_cast<unsigned long>(static_cast<unsigned>(failure.code)));
    }

    ReadCall readCall() const override { return {}; }
    void letGoAfterFork() override {}

  private:
    WindowsPortCalls& m_calls;
};

// Way 2: the InpOut32 DLL's Inp32. The DLL stays loaded for as long as the register lives.
class InpOutRegister final : public StatusRegister {
  public:
    InpOutRegister(WindowsPortCalls& calls, void* module, Inp32Function inp32)
        : m_calls(calls), m_module(module), m_inp32(inp32) {}
    ~InpOutRegister() override { m_calls.freeLibrary(m_module); }
    InpOutRegister(const InpOutRegister&) = delete;
    InpOutRegister& operator=(const InpOutRegister&) = delete;

    std::string path() const override { return kInpOutDllName; }

    // Inp32 reports no failure: what the driver reads is the byte.
    RegisterRead read() override {
        const short value = m_inp32(static_cast<short>(kStatusPort));
        return static_cast<std::uint8_t>(value & 0xFF);
    }

    std::string describeFailure(const ReadFailure& failure) const override {
        return std::string(kInpOutDllName) + " Inp32(0x379) failed (" +
               std::to_string(failure.code) + ")";
    }

    ReadCall readCall() const override { return {}; }
    void letGoAfterFork() override {}

  private:
    WindowsPortCalls& m_calls;
    void* m_module;
    Inp32Function m_inp32;
};

}  // namespace

WayResult openCrtInp(WindowsPortCalls& calls) {
    if (!calls.crtHasInp()) {
        return base::failure(std::string(kCrtInpName) +
                             ": msvcrt.dll has no _inp (the 64-bit one has none)");
    }
    // The probe: the one call that may meet a routine of any kind.
    const GuardedInp probe = calls.probeCrtInp(kStatusPort);
    auto reg = std::make_unique<CrtInpRegister>(calls);
    if (!probe.value) {
        const int code = static_cast<int>(probe.exception);
        return base::failure(reg->describeFailure({ReadFailure::Kind::Fault, code}), code);
    }
    return WayResult{std::move(reg)};
}

WayResult openInpOut(WindowsPortCalls& calls) {
    const std::string where =
        std::string(kInpOutDllName) + " (from the program's folder or the system folder)";
    unsigned long error = 0;
    void* module = calls.loadLibrary(kInpOutDll, kPortDllSearch, error);
    if (module == nullptr) {
        return base::failure(where + ": " + describeLoadError(error), static_cast<int>(error));
    }

    auto* isOpen = reinterpret_cast<IsInpOutDriverOpenFunction>(
        calls.procAddress(module, kIsInpOutDriverOpenExport));
    auto* inp32 = reinterpret_cast<Inp32Function>(calls.procAddress(module, kInp32Export));
    if (isOpen == nullptr || inp32 == nullptr) {
        calls.freeLibrary(module);
        return base::failure(where + ": has no " +
                             (isOpen == nullptr ? kIsInpOutDriverOpenExport : kInp32Export) +
                             " export, so it is not InpOut32's DLL");
    }
    if (isOpen() == 0) {
        calls.freeLibrary(module);
        return base::failure(where +
                             ": loaded, but its driver is not open (IsInpOutDriverOpen "
                             "returned FALSE)");
    }
    return keptIfItReads(std::make_unique<InpOutRegister>(calls, module, inp32));
}

WindowsAccessSearch findWindowsStatusRegister(WindowsPortCalls& calls) {
    WindowsAccessSearch search;
    for (WayResult (*open)(WindowsPortCalls&) : {&openCrtInp, &openInpOut}) {
        WayResult opened = open(calls);
        if (opened) {
            search.reg = std::move(opened).value();
            return search;
        }
        search.failures.push_back(opened.failure().words);
    }
    return search;
}

std::string windowsAccessRefusedMessage(const WindowsAccessSearch& search) {
    std::string text =
        "quorin: cannot read the parallel port's status register (I/O port 0x379 of LPT1, base "
        "0x378).\nTried, in this order:\n";
    for (const std::string& failure : search.failures) text += "  " + failure + "\n";
    text += "Windows lets a program read a port only through a port driver. To install one:\n";
    text += "  - put InpOut32's " + std::string(kInpOutDllName) +
            " in quorin's folder (beside quorin.exe) or in the system folder;\n";
    text +=
        "  - start quorin once as administrator (right-click, Run as administrator), which lets "
        "the DLL install its driver; later starts need no administrator.\n";
    text += "quorin only reads the port and never loads a port DLL from the current folder.\n";
    return text;
}

StatusPortAccess openStatusPort(FailureSink readFailures) {
    return openStatusPort(windowsPortCalls(), std::move(readFailures));
}

StatusPortAccess openStatusPort(WindowsPortCalls& calls, FailureSink readFailures) {
    WindowsAccessSearch search = findWindowsStatusRegister(calls);
    if (!search.reg) return {nullptr, windowsAccessRefusedMessage(search)};
    auto reader = std::make_unique<ReportingReader>(std::move(search.reg), std::move(readFailures));
    installReader(reader.get(), reader->identity());
    return {std::move(reader), {}};
}

}  // namespace port
