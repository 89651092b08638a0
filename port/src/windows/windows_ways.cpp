// SPDX-License-Identifier: MIT
// The Windows ways to the status register, the order they are tried in, and the refusal.
#include <cstdio>
#include <string>
#include <utility>

#include "base/numbers.h"
#include "port/dll_image.h"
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
    CrtInpRegister(WindowsPortCalls& calls, std::uint16_t statusPort)
        : m_calls(calls), m_statusPort(statusPort) {}

    std::string path() const override { return kCrtInpName; }

    RegisterRead read() override {
        const GuardedInp result = m_calls.crtInp(m_statusPort);
        if (!result.value)
            return ReadFailure{ReadFailure::Kind::Fault, static_cast<int>(result.exception)};
        return *result.value;
    }

    std::string describeFailure(const ReadFailure& failure) const override {
        return std::string(kCrtInpName) + "(" + base::hexNumber(m_statusPort) + "): " +
               describeException(static_cast<unsigned long>(static_cast<unsigned>(failure.code)));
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
        if (!result.value)
            return ReadFailure{ReadFailure::Kind::Fault, static_cast<int>(result.exception)};
        return *result.value;
    }

    std::string describeFailure(const ReadFailure& failure) const override {
        return std::string(kInpOutDllName) + " Inp32(" + base::hexNumber(m_statusPort) + "): " +
               describeException(static_cast<unsigned long>(static_cast<unsigned>(failure.code)));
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

std::string describePort(const PortTarget& target) {
    const std::string port = "I/O port " + base::hexNumber(base::statusRegisterOf(target.base));
    if (target.name.rfind("LPT", 0) == 0) {
        return port + " of " + target.name + ", base " + base::hexNumber(target.base);
    }
    return port + ", " + target.name;
}

// What the user can do about the driver, for the reason InpOut32 was refused.
std::string driverAdvice(InpOutRefusal refusal, const DriverBlockers& blockers,
                         const std::string& program) {
    const std::string dll = kInpOutDllName;
    const std::string runAsAdministrator =
        "start " + program + " once as administrator (right-click " + program +
        ".exe, Run as administrator), which lets the DLL install its driver; later starts need "
        "no administrator.\n";
    switch (refusal) {
        case InpOutRefusal::NoDll:
            return "Windows lets a program read a port only through a port driver, and " + dll +
                   " is not there. To install InpOut32:\n  - put InpOut32's " + dll + " beside " +
                   program + ".exe (or in the system folder);\n  - " + runAsAdministrator;
        case InpOutRefusal::NotLoaded:
            return "Windows would not load " + dll +
                   ": replace it with the one from InpOut32's "
                   "package for this program's word size (" +
                   dll + "), then " + runAsAdministrator;
        case InpOutRefusal::NotInpOut:
            return "The " + dll +
                   " found is another program's DLL of that name, not InpOut32's: "
                   "replace it with the one from InpOut32's package, then " +
                   runAsAdministrator;
        case InpOutRefusal::Faulted:
            return "The " + dll +
                   " found faulted instead of reading through a driver (an InpOut32 for Windows "
                   "95 and 98 executes the port instruction itself, which this Windows refuses): "
                   "replace it with the one from InpOut32's current package, then " +
                   runAsAdministrator;
        case InpOutRefusal::DriverClosed: {
            std::string text;
            if (blockers.memoryIntegrity) {
                text +=
                    "Memory integrity (Windows Security > Device security > Core isolation) is "
                    "on, and it refuses InpOut32's driver: starting as administrator cannot "
                    "load it.\n";
            }
            if (blockers.vulnerableDriverBlocklist) {
                text +=
                    "The Microsoft Vulnerable Driver Blocklist is on, and it names InpOut32's "
                    "driver: Windows refuses to load it, also for an administrator.\n";
            }
            if (text.empty()) {
                return "InpOut32's DLL is there, but its driver is not running. The DLL installs "
                       "it the first time a program that uses it runs as administrator: " +
                       runAsAdministrator;
            }
            text += "Your choices:\n";
            if (blockers.memoryIntegrity) {
                text +=
                    "  - turn memory integrity off (Core isolation details > Memory "
                    "integrity: Off) and restart Windows;\n";
            }
            if (blockers.vulnerableDriverBlocklist) {
                text +=
                    "  - turn the block list off (Core isolation details > Microsoft "
                    "Vulnerable Driver Blocklist: Off) and restart Windows;\n";
            }
            text +=
                "    either lowers Windows' protection against malicious drivers for every "
                "program, not only for " +
                program + ";\n  - or read the port from another system: on Linux, " + program +
                " reads it through the kernel's own driver (ppdev).\n";
            return text;
        }
        case InpOutRefusal::None:
            break;
    }
    return "InpOut32's driver runs but could not read the port: check that the port is enabled "
           "in the firmware set-up and in Device Manager.\n";
}

std::string refusedMessage(const WindowsAccessSearch& search, const PortTarget& target,
                           const ListedLpts& listed, const DriverBlockers& blockers,
                           const std::string& program) {
    std::string text = program + ": cannot read the parallel port's status register (" +
                       describePort(target) + ").\nTried, in this order:\n";
    for (const std::string& failure : search.failures) text += "  " + failure + "\n";
    text += driverAdvice(search.inpOutRefusal, blockers, program);
    text += program + " only reads the port and never loads a port DLL from the current folder.\n";
    if (target.assumed && !listed.ports.empty()) {
        text += "Windows gives LPT1 no I/O range, so its usual base 0x378 was tried.\n";
    }
    text += listedLptsText(listed, program);
    return text;
}

}  // namespace

WayResult openCrtInp(WindowsPortCalls& calls, std::uint16_t statusPort) {
    if (!calls.crtHasInp()) {
        return base::failure(std::string(kCrtInpName) +
                             ": msvcrt.dll has no _inp (the 64-bit one has none)");
    }
    // The probe: the one call that may meet a routine of any kind.
    const GuardedInp probe = calls.probeCrtInp(statusPort);
    auto reg = std::make_unique<CrtInpRegister>(calls, statusPort);
    if (!probe.value) {
        const int code = static_cast<int>(probe.exception);
        return base::failure(reg->describeFailure({ReadFailure::Kind::Fault, code}), code);
    }
    return WayResult{std::move(reg)};
}

InpOutOpening openInpOut(WindowsPortCalls& calls, std::uint16_t statusPort) {
    const std::string where =
        std::string(kInpOutDllName) + " (from the program's folder or the system folder)";
    const auto refused = [&](InpOutRefusal why, const std::string& words, unsigned long code) {
        return InpOutOpening{base::failure(where + ": " + words, static_cast<int>(code)), why};
    };
    unsigned long error = 0;
    void* module = calls.loadLibrary(kInpOutDll, kPortDllSearch, error);
    if (module == nullptr) {
        // ERROR_MOD_NOT_FOUND: either the DLL is nowhere, or a DLL it needs is missing.
        if (error == 126 && !calls.besideProgram(kInpOutDll)) {
            return refused(InpOutRefusal::NoDll,
                           "not found, neither beside the program nor in the system folder (error "
                           "126)",
                           error);
        }
        // ERROR_BAD_EXE_FORMAT: not a DLL at all, or one for another machine; its header says.
        const std::string why =
            error == 126   ? "found, but a DLL it needs is missing (error 126)"
            : error == 193 ? describeRefusedImage(calls.fileHead(kInpOutDll, kImageHeadBytes))
                           : describeLoadError(error);
        return refused(InpOutRefusal::NotLoaded, why, error);
    }

    auto* isOpen = reinterpret_cast<IsInpOutDriverOpenFunction>(
        calls.procAddress(module, kIsInpOutDriverOpenExport));
    auto* inp32 = reinterpret_cast<Inp32Function>(calls.procAddress(module, kInp32Export));
    if (isOpen == nullptr || inp32 == nullptr) {
        calls.freeLibrary(module);
        return refused(InpOutRefusal::NotInpOut,
                       "has no " + missingExports(isOpen != nullptr, inp32 != nullptr) +
                           " export, so it is not InpOut32's DLL",
                       0);
    }
    if (isOpen() == 0) {
        calls.freeLibrary(module);
        return refused(InpOutRefusal::DriverClosed,
                       "loaded, but its driver is not open (IsInpOutDriverOpen returned FALSE)", 0);
    }
    // The probe, the first read: the one call that may meet an Inp32 of any kind.
    if (const GuardedInp probe = calls.probeInp32(inp32, statusPort); !probe.value) {
        calls.freeLibrary(module);
        return refused(
            InpOutRefusal::Faulted,
            "Inp32(" + base::hexNumber(statusPort) + "): " + describeException(probe.exception),
            probe.exception);
    }
    return {WayResult{std::make_unique<InpOutRegister>(calls, module, inp32, statusPort)},
            InpOutRefusal::None};
}

WindowsAccessSearch findWindowsStatusRegister(WindowsPortCalls& calls, std::uint16_t statusPort) {
    WindowsAccessSearch search;
    WayResult crt = openCrtInp(calls, statusPort);
    if (crt) {
        search.reg = std::move(crt).value();
        return search;
    }
    search.failures.push_back(crt.failure().words);
    InpOutOpening inpOut = openInpOut(calls, statusPort);
    if (inpOut.way) {
        search.reg = std::move(inpOut.way).value();
        return search;
    }
    search.failures.push_back(inpOut.way.failure().words);
    search.inpOutRefusal = inpOut.refusal;
    return search;
}

PortOpening openWindowsPort(const PortRequest& request, const std::string& program,
                            WindowsPortCalls& calls, WindowsSystemCalls& system) {
    const ListedLpts listed = readListedLpts(system);
    base::Result<PortTarget, PortRefusal> target = choosePortTarget(request, listed, program);
    if (!target) return target.failure();
    const std::uint16_t statusPort = base::statusRegisterOf(target->base);
    WindowsAccessSearch search = findWindowsStatusRegister(calls, statusPort);
    if (search.reg) return OpenedPort{std::move(search.reg), target->name, statusPort};
    // Read only when they can be the cause: a driver that does not run.
    const DriverBlockers blockers = search.inpOutRefusal == InpOutRefusal::DriverClosed
                                        ? readDriverBlockers(system)
                                        : DriverBlockers{};
    return PortRefusal{1, refusedMessage(search, *target, listed, blockers, program)};
}

StatusPortAccess openStatusPort(const PortRequest& request, FailureSink readFailures) {
    return openStatusPort(request, windowsPortCalls(), windowsSystemCalls(),
                          std::move(readFailures));
}

StatusPortAccess openStatusPort(const PortRequest& request, WindowsPortCalls& calls,
                                WindowsSystemCalls& system, FailureSink readFailures) {
    PortOpening opened = openWindowsPort(request, "quorin", calls, system);
    if (!opened) return {nullptr, opened.failure().message, opened.failure().status};
    // A base Windows does not list is named by its number alone, as on Linux: the label's room.
    PortIdentity identity{opened->name, opened->statusPort};
    if (request.kind == PortRequest::Kind::Base && opened->name.rfind("base ", 0) == 0) {
        identity.name = base::hexUpper(request.base);
    }
    auto reader = std::make_unique<ReportingReader>(std::move(opened->reg), std::move(readFailures),
                                                    steadyClock(), identity);
    installReader(reader.get(), std::move(identity));
    return {std::move(reader), {}};
}

}  // namespace port
