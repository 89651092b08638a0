// SPDX-License-Identifier: MIT
// The running program's names: GetModuleFileNameW on Windows, the kernel's /proc/self/exe link
// and the C library's short name on Linux.
#include "framework/program_name.h"

#if defined(_WIN32)
#include <windows.h>

#include <iterator>
#else
#include <unistd.h>

#include <cerrno>
#include <climits>
#endif

namespace framework {

#if defined(_WIN32)
std::string executableFileName() {
    wchar_t path[32768];
    const DWORD length = GetModuleFileNameW(nullptr, path, static_cast<DWORD>(std::size(path)));
    if (length == 0 || length >= std::size(path)) return {};
    std::wstring file(path, length);
    file.erase(0, file.find_last_of(L"\\/") + 1);
    const std::wstring exe = L".exe";
    if (file.size() > exe.size() &&
        CompareStringOrdinal(file.c_str() + file.size() - exe.size(), static_cast<int>(exe.size()),
                             exe.c_str(), static_cast<int>(exe.size()), TRUE) == CSTR_EQUAL) {
        file.resize(file.size() - exe.size());
    }
    if (file.empty()) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, file.c_str(), static_cast<int>(file.size()),
                                         nullptr, 0, nullptr, nullptr);
    if (size <= 0) return {};
    std::string name(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, file.c_str(), static_cast<int>(file.size()), name.data(), size,
                        nullptr, nullptr);
    return name;
}

const char* diagnosticName() {
    static const std::string name = [] {
        const std::string file = executableFileName();
        return file.empty() ? std::string("program") : file;
    }();
    return name.c_str();
}
#else
std::string executableFileName() {
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0) return {};
    std::string file(path, static_cast<std::size_t>(length));
    // An executable replaced while it runs (a package upgrade) reads "name (deleted)".
    const std::string deleted = " (deleted)";
    if (file.ends_with(deleted)) file.resize(file.size() - deleted.size());
    file.erase(0, file.find_last_of('/') + 1);
    return file;
}

const char* diagnosticName() { return program_invocation_short_name; }
#endif

}  // namespace framework
