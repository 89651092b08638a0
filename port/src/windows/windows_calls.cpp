// SPDX-License-Identifier: MIT
// The real Windows calls behind the port's ways: msvcrt's _inp, loading a port DLL, and its Inp32,
// each port input under the fault guard.
#include <windows.h>

#include <string>

#include "port/windows_fault_guard.h"
#include "port/windows_port.h"

namespace port {
namespace {

// msvcrt.dll's own _inp, looked up once: the program may be linked with another C runtime, and
// the 64-bit msvcrt has none (null then).
PortInputFunction crtInpFunction() {
    static const PortInputFunction function = []() -> PortInputFunction {
        HMODULE crt = GetModuleHandleW(L"msvcrt.dll");
        if (crt == nullptr)
            crt = LoadLibraryExW(L"msvcrt.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (crt == nullptr) return nullptr;
        return reinterpret_cast<PortInputFunction>(
            reinterpret_cast<void*>(GetProcAddress(crt, "_inp")));
    }();
    return function;
}

class RealWindowsPortCalls final : public WindowsPortCalls {
  public:
    bool crtHasInp() override { return crtInpFunction() != nullptr; }

    GuardedInp probeCrtInp(std::uint16_t port) override {
        const PortInputFunction function = crtInpFunction();
        if (function == nullptr) return Fault{};
        return probeGuarded(function, port);
    }

    GuardedInp crtInp(std::uint16_t port) override {
        const PortInputFunction function = crtInpFunction();
        if (function == nullptr) return Fault{};
        return callGuarded(function, port);
    }

    GuardedInp probeInp32(Inp32Function function, std::uint16_t port) override {
        return probeGuarded(function, port);
    }

    GuardedInp callInp32(Inp32Function function, std::uint16_t port) override {
        return callGuarded(function, port);
    }

    base::SystemResult<void*> loadLibrary(const wchar_t* name, unsigned long flags) override {
        HMODULE module = LoadLibraryExW(name, nullptr, flags);
        if (module == nullptr) return base::systemError(static_cast<int>(GetLastError()));
        return reinterpret_cast<void*>(module);
    }

    void* procAddress(void* module, const char* name) override {
        return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
    }

    void freeLibrary(void* module) override { FreeLibrary(static_cast<HMODULE>(module)); }

    bool besideProgram(const wchar_t* name) override {
        const std::wstring folder = programFolder();
        return !folder.empty() &&
               GetFileAttributesW((folder + name).c_str()) != INVALID_FILE_ATTRIBUTES;
    }

    std::string fileHead(const wchar_t* name, std::size_t size) override {
        for (const std::wstring& folder : {programFolder(), systemFolder()}) {
            if (folder.empty()) continue;
            HANDLE file = CreateFileW((folder + name).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (file == INVALID_HANDLE_VALUE) continue;
            std::string head(size, '\0');
            DWORD got = 0;
            const BOOL read =
                ReadFile(file, head.data(), static_cast<DWORD>(head.size()), &got, nullptr);
            CloseHandle(file);
            if (!read) continue;
            head.resize(got);
            return head;
        }
        return {};
    }

  private:
    // The program's folder with its closing backslash; empty when it cannot be told.
    static std::wstring programFolder() {
        std::wstring path(MAX_PATH, L'\0');
        DWORD length = 0;
        // Grown until the whole path fits: a program may sit deeper than MAX_PATH.
        while ((length = GetModuleFileNameW(nullptr, path.data(),
                                            static_cast<DWORD>(path.size()))) == path.size()) {
            path.resize(path.size() * 2);
        }
        if (length == 0) return {};
        path.resize(length);
        const std::size_t slash = path.find_last_of(L"\\/");
        path.resize(slash == std::wstring::npos ? 0 : slash + 1);
        return path;
    }

    static std::wstring systemFolder() {
        wchar_t path[MAX_PATH];
        const UINT length = GetSystemDirectoryW(path, MAX_PATH);
        if (length == 0 || length >= MAX_PATH) return {};
        return std::wstring(path, length) + L"\\";
    }
};

}  // namespace

WindowsPortCalls& windowsPortCalls() {
    static RealWindowsPortCalls calls;
    return calls;
}

}  // namespace port
