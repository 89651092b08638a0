// SPDX-License-Identifier: MIT
// Stand-ins for the Windows calls of the port layer: msvcrt's _inp, the InpOut32 DLL, Windows'
// list of ports and its registry.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "port/windows_port.h"
#include "port/windows_system_ports.h"

namespace port {

// Stands in for msvcrt's _inp, LoadLibraryExW and the InpOut32 DLL's exports.
class FakeWindowsPortCalls final : public WindowsPortCalls {
  public:
    FakeWindowsPortCalls() { s_current = this; }
    ~FakeWindowsPortCalls() override { s_current = nullptr; }

    // --- msvcrt's _inp: its answers, one per read; the last one repeats.
    bool crtExports = true;
    std::deque<GuardedInp> crtAnswers{Fault{0xC0000096UL}};
    std::vector<std::uint16_t> crtPorts;  // probes and reads
    int probes = 0;

    // --- the DLL: whether it loads (else the error), its exports, its driver and its byte.
    unsigned long loadError = 126;
    std::vector<std::string> exports{"IsInpOutDriverOpen", "Inp32", "Out32"};
    int driverOpen = 1;
    short inp32Value = 0x78;
    // The exception each call of Inp32 raises, in order (0: it reads); calls past them read.
    std::deque<unsigned long> inp32Faults;
    int inp32Probes = 0;

    // What the program did.
    std::vector<std::wstring> loadedNames;
    std::vector<unsigned long> loadFlags;
    std::vector<std::string> lookedUp;
    std::vector<short> inp32Ports;
    int loaded = 0;
    int freed = 0;
    // --- the program's folder: whether a file of the DLL's name is there, and its first bytes.
    bool dllBesideProgram = false;
    std::string dllHead;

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
    GuardedInp probeInp32(Inp32Function function, std::uint16_t port) override {
        ++inp32Probes;
        return callInp32(function, port);
    }
    GuardedInp callInp32(Inp32Function function, std::uint16_t port) override {
        const unsigned long fault = inp32Faults.empty() ? 0 : inp32Faults.front();
        if (!inp32Faults.empty()) inp32Faults.pop_front();
        if (fault != 0) {
            inp32Ports.push_back(static_cast<short>(port));
            return Fault{fault};
        }
        return static_cast<std::uint8_t>(function(static_cast<short>(port)) & 0xFF);
    }
    base::SystemResult<void*> loadLibrary(const wchar_t* name, unsigned long flags) override {
        loadedNames.emplace_back(name);
        loadFlags.push_back(flags);
        if (loadError != 0) return base::systemError(static_cast<int>(loadError));
        ++loaded;
        return static_cast<void*>(&m_module);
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
    bool besideProgram(const wchar_t* name) override {
        EXPECT_EQ(std::wstring(name), std::wstring(kInpOutDll));
        return dllBesideProgram;
    }
    std::string fileHead(const wchar_t* name, std::size_t size) override {
        EXPECT_EQ(std::wstring(name), std::wstring(kInpOutDll));
        return dllHead.substr(0, size);
    }

    // The DLL works: it loads, its driver is open, the CRT's _inp faults.
    void workingInpOut() {
        loadError = 0;
        dllBesideProgram = true;
    }

  private:
    static int __stdcall isOpen() { return s_current->driverOpen; }
    static short __stdcall inp32(short port) {
        s_current->inp32Ports.push_back(port);
        return s_current->inp32Value;
    }
    static void __stdcall out32(short, short) { ADD_FAILURE() << "Out32 was called"; }

    static inline FakeWindowsPortCalls* s_current = nullptr;
    int m_module = 0;
};

// Windows' Ports class and the registry's DWORDs under HKEY_LOCAL_MACHINE, as a test sets them.
class FakeWindowsSystemCalls final : public WindowsSystemCalls {
  public:
    PortsClassListing devices = std::vector<PortsClassDevice>{};
    std::map<std::pair<std::wstring, std::wstring>, unsigned long> dwords;
    std::vector<std::wstring> valuesRead;  // "subkey\\value", in the order read

    PortsClassListing portsClassDevices() override { return devices; }
    std::optional<unsigned long> machineDword(const wchar_t* subkey,
                                              const wchar_t* value) override {
        valuesRead.push_back(std::wstring(subkey) + L"\\" + value);
        const auto found = dwords.find({subkey, value});
        if (found == dwords.end()) return std::nullopt;
        return found->second;
    }
};

}  // namespace port
