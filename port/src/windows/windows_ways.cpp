// SPDX-License-Identifier: MIT
// The Windows ways to the status register, and the order they are tried in.
#include <string>
#include <utility>

#include "base/numbers.h"
#include "port/dll_image.h"
#include "port/windows_port.h"

namespace port {
namespace {

constexpr const char* kCrtInpName = "msvcrt.dll _inp";

// What a LoadLibraryExW error says of the DLL: the codes a port DLL's load meets are named.
std::string loadErrorHint(unsigned long error) {
    switch (error) {
        case 126:  // ERROR_MOD_NOT_FOUND
            return "not found";
        case 87:  // ERROR_INVALID_PARAMETER: no LOAD_LIBRARY_SEARCH_* (Windows 7 without KB2533623)
            return "this Windows cannot restrict where a DLL is loaded from (Windows 7 needs "
                   "update "
                   "KB2533623), so no port DLL is loaded";
        case 5:  // ERROR_ACCESS_DENIED
            return "access denied";
        default:
            return {};
    }
}

// Way 1: the C runtime's _inp, each read under the fault guard.
class CrtInpRegister final : public StatusRegister {
  public:
    CrtInpRegister(WindowsPortCalls& calls, std::uint16_t statusPort)
        : m_calls(calls), m_statusPort(statusPort) {}

    std::string path() const override { return kCrtInpName; }

    RegisterRead read() override {
        const GuardedInp result = m_calls.crtInp(m_statusPort);
        if (!result) {
            return ReadFailure{ReadFailure::Kind::Fault,
                               static_cast<int>(result.failure().exception)};
        }
        return *result;
    }

    WayRefusal readRefusal(const ReadFailure& failure) const override {
        return {std::string(kCrtInpName) + "(" + base::hexNumber(m_statusPort) + ")",
                {},
                windowsExceptionCode(static_cast<unsigned>(failure.code)),
                {}};
    }

    ReadCall readCall() const override { return {}; }
    void letGoAfterFork() override {}

  private:
    WindowsPortCalls& m_calls;
    std::uint16_t m_statusPort;
};

// Way 2: the InpOut32 DLL's Inp32. The DLL stays loaded for as long as the register lives.
class InpOutRegister final : public StatusRegister {
  public:
    InpOutRegister(WindowsPortCalls& calls, void* module, Inp32Function inp32,
                   std::uint16_t statusPort)
        : m_calls(calls), m_module(module), m_inp32(inp32), m_statusPort(statusPort) {}
    ~InpOutRegister() override { m_calls.freeLibrary(m_module); }
    InpOutRegister(const InpOutRegister&) = delete;
    InpOutRegister& operator=(const InpOutRegister&) = delete;

    std::string path() const override { return kInpOutDllName; }

    // Inp32 reports no failure: what the driver reads is the byte. Its only failure is a fault
    // the guard stopped (a refused IN in a DLL that reads the port itself).
    RegisterRead read() override {
        const GuardedInp result = m_calls.callInp32(m_inp32, m_statusPort);
        if (!result) {
            return ReadFailure{ReadFailure::Kind::Fault,
                               static_cast<int>(result.failure().exception)};
        }
        return *result;
    }

    WayRefusal readRefusal(const ReadFailure& failure) const override {
        return {std::string(kInpOutDllName) + " Inp32(" + base::hexNumber(m_statusPort) + ")",
                {},
                windowsExceptionCode(static_cast<unsigned>(failure.code)),
                {}};
    }

    ReadCall readCall() const override { return {}; }
    void letGoAfterFork() override {}

  private:
    WindowsPortCalls& m_calls;
    void* m_module;
    Inp32Function m_inp32;
    std::uint16_t m_statusPort;
};

// The InpOut32 exports quorin calls that a DLL lacks, "Inp32 and IsInpOutDriverOpen".
std::string missingExports(bool hasIsOpen, bool hasInp32) {
    std::string text;
    if (!hasInp32) text = kInp32Export;
    if (!hasIsOpen) text += std::string(text.empty() ? "" : " and ") + kIsInpOutDriverOpenExport;
    return text;
}

}  // namespace

WayResult openCrtInp(WindowsPortCalls& calls, std::uint16_t statusPort) {
    if (!calls.crtHasInp()) {
        return WayRefusal{kCrtInpName, {}, {}, "msvcrt.dll has no _inp (the 64-bit one has none)"};
    }
    // The probe: the one call that may meet a routine of any kind.
    const GuardedInp probe = calls.probeCrtInp(statusPort);
    auto reg = std::make_unique<CrtInpRegister>(calls, statusPort);
    if (!probe) {
        return reg->readRefusal(
            {ReadFailure::Kind::Fault, static_cast<int>(probe.failure().exception)});
    }
    return WayResult{std::move(reg)};
}

InpOutOpening openInpOut(WindowsPortCalls& calls, std::uint16_t statusPort) {
    const std::string where =
        std::string(kInpOutDllName) + " (from the program's folder or the system folder)";
    const auto refused = [&](InpOutRefusal why, RefusalCode code, std::string hint,
                             std::string call = {}) {
        return InpOutOpening{WayRefusal{where, std::move(call), code, std::move(hint)}, why};
    };
    const base::SystemResult<void*> loaded = calls.loadLibrary(kInpOutDll, kPortDllSearch);
    if (!loaded) {
        const auto error = static_cast<unsigned long>(loaded.failure().code);
        // ERROR_MOD_NOT_FOUND: either the DLL is nowhere, or a DLL it needs is missing.
        if (error == 126 && !calls.besideProgram(kInpOutDll)) {
            return refused(InpOutRefusal::NoDll, windowsErrorCode(error),
                           "not found, neither beside the program nor in the system folder",
                           "LoadLibraryExW");
        }
        // ERROR_BAD_EXE_FORMAT: not a DLL at all, or one for another machine; its header says.
        const std::string why =
            error == 126   ? "found, but a DLL it needs is missing"
            : error == 193 ? describeRefusedImage(calls.fileHead(kInpOutDll, kImageHeadBytes))
                           : loadErrorHint(error);
        return refused(InpOutRefusal::NotLoaded, windowsErrorCode(error), why, "LoadLibraryExW");
    }
    void* module = *loaded;

    auto* isOpen = reinterpret_cast<IsInpOutDriverOpenFunction>(
        calls.procAddress(module, kIsInpOutDriverOpenExport));
    auto* inp32 = reinterpret_cast<Inp32Function>(calls.procAddress(module, kInp32Export));
    if (isOpen == nullptr || inp32 == nullptr) {
        calls.freeLibrary(module);
        return refused(InpOutRefusal::NotInpOut, {},
                       "has no " + missingExports(isOpen != nullptr, inp32 != nullptr) +
                           " export, so it is not InpOut32's DLL");
    }
    if (isOpen() == 0) {
        calls.freeLibrary(module);
        return refused(InpOutRefusal::DriverClosed, {},
                       "loaded, but its driver is not open (IsInpOutDriverOpen returned FALSE)");
    }
    // The probe, the first read: the one call that may meet an Inp32 of any kind.
    if (const GuardedInp probe = calls.probeInp32(inp32, statusPort); !probe) {
        calls.freeLibrary(module);
        return refused(InpOutRefusal::Faulted, windowsExceptionCode(probe.failure().exception), {},
                       "Inp32(" + base::hexNumber(statusPort) + ")");
    }
    return {WayResult{std::make_unique<InpOutRegister>(calls, module, inp32, statusPort)},
            InpOutRefusal::None};
}

WindowsRegisterSearch findWindowsStatusRegister(WindowsPortCalls& calls, std::uint16_t statusPort) {
    WindowsWaysRefused found;
    found.dll = kInpOutDllName;
    WayResult crt = openCrtInp(calls, statusPort);
    if (crt) return std::move(crt).value();
    found.tried.push_back(std::move(crt).failure());
    InpOutOpening inpOut = openInpOut(calls, statusPort);
    if (inpOut.way) return std::move(inpOut.way).value();
    found.tried.push_back(std::move(inpOut.way).failure());
    found.inpOut = inpOut.refusal;
    return found;
}

}  // namespace port
