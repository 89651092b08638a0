// SPDX-License-Identifier: MIT
// A stand-in for the InpOut32 driver's DLL, for tests only: it exports the two functions quorin
// calls, IsInpOutDriverOpen and Inp32, and no Out32.
//
// Inp32 serves the byte written, as text ("0x78", "120"), to the file named by
// QUORIN_FAKE_PORT_FILE, or to "port_byte.txt" beside this DLL; the file is read again at most
// every 10 ms, and a file that cannot be read or parsed keeps the last byte (0 at first). The
// byte is served at the status port QUORIN_FAKE_STATUS_PORT names (0x379 when unset), as a card's
// port at another base; any other port reads 0xFF.
// With QUORIN_FAKE_PORT_LOG set, every Inp32 call's time and port are kept; when the DLL is
// unloaded they go to the file it names, one call a line ("<microseconds since the first call>
// <port in hex>"). Without it nothing is kept: a test that reads back to back for seconds (some
// millions of calls a second under Wine) stays small.
// QUORIN_FAKE_PORT_FLIP_US=N turns the five watched lines (bits 3 to 7) over every N
// microseconds from the first call on: a port changing faster than the file could be rewritten.
// QUORIN_FAKE_PORT_CLOSED=1 makes IsInpOutDriverOpen say the driver is not open.
// QUORIN_FAKE_PORT_FAULT makes Inp32 fault from its Nth call on (QUORIN_FAKE_PORT_FAULT_FROM, 1
// when unset), as a DLL of that name that does not go through a driver can: "in" executes the IN
// instruction itself (refused in user mode, EXCEPTION_PRIV_INSTRUCTION), "null" writes through a
// null pointer (EXCEPTION_ACCESS_VIOLATION).
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

HMODULE g_module = nullptr;
std::wstring g_portFile;
short g_value = 0;
LONGLONG g_lastRead = 0;
LONGLONG g_frequency = 1;
unsigned short g_statusPort = 0x379;
struct Call {
    LONGLONG time;
    unsigned short port;
};
std::vector<Call> g_calls;
bool g_logging = false;
LONGLONG g_firstCall = -1;
LONGLONG g_flipTicks = 0;  // 0: no flipping
enum class Fault { None, In, Null };
Fault g_fault = Fault::None;
std::size_t g_faultFrom = 1;
std::size_t g_callCount = 0;

std::wstring environment(const wchar_t* name) {
    wchar_t buffer[MAX_PATH * 2];
    const DWORD length = GetEnvironmentVariableW(name, buffer, MAX_PATH * 2);
    if (length == 0 || length >= MAX_PATH * 2) return {};
    return std::wstring(buffer, length);
}

std::wstring besideThisDll(const wchar_t* name) {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(g_module, path, MAX_PATH);
    std::wstring result(path, length);
    const std::size_t slash = result.find_last_of(L"\\/");
    result.resize(slash == std::wstring::npos ? 0 : slash + 1);
    return result + name;
}

void readPortFile() {
    HANDLE file = CreateFileW(g_portFile.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    char text[32] = {};
    DWORD got = 0;
    const BOOL ok = ReadFile(file, text, sizeof text - 1, &got, nullptr);
    CloseHandle(file);
    if (ok == FALSE || got == 0) return;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 0);
    if (end == text || value > 0xFF) return;
    g_value = static_cast<short>(value);
}

void writeLog() {
    const std::wstring log = environment(L"QUORIN_FAKE_PORT_LOG");
    if (log.empty() || g_calls.empty()) return;
    FILE* out = _wfopen(log.c_str(), L"w");
    if (out == nullptr) return;
    for (const Call& call : g_calls) {
        std::fprintf(out, "%lld 0x%x\n", (call.time - g_calls.front().time) * 1000000 / g_frequency,
                     call.port);
    }
    std::fclose(out);
}

}  // namespace

extern "C" {

__declspec(dllexport) int __stdcall IsInpOutDriverOpen();
__declspec(dllexport) short __stdcall Inp32(short port);
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);

__declspec(dllexport) int __stdcall IsInpOutDriverOpen() {
    return environment(L"QUORIN_FAKE_PORT_CLOSED") == L"1" ? 0 : 1;
}

__declspec(dllexport) short __stdcall Inp32(short port) {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    if (g_logging) g_calls.push_back({now.QuadPart, static_cast<unsigned short>(port)});
    if (g_firstCall < 0) g_firstCall = now.QuadPart;
    ++g_callCount;
    if (g_fault != Fault::None && g_callCount >= g_faultFrom) {
        if (g_fault == Fault::In) {
            unsigned char value = 0;
            const unsigned short dx = static_cast<unsigned short>(port);
            asm volatile("inb %w1, %b0" : "=a"(value) : "Nd"(dx));
            return value;
        }
        *static_cast<volatile int*>(nullptr) = 1;
    }
    if (static_cast<unsigned short>(port) != g_statusPort) return 0xFF;
    if (now.QuadPart - g_lastRead >= g_frequency / 100) {
        g_lastRead = now.QuadPart;
        readPortFile();
    }
    constexpr short kWatchedLines = 0xF8;
    if (g_flipTicks != 0 && ((now.QuadPart - g_firstCall) / g_flipTicks) % 2 == 1) {
        return static_cast<short>(g_value ^ kWatchedLines);
    }
    return g_value;
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        g_module = instance;
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        g_frequency = frequency.QuadPart;
        g_portFile = environment(L"QUORIN_FAKE_PORT_FILE");
        if (g_portFile.empty()) g_portFile = besideThisDll(L"port_byte.txt");
        const std::wstring statusPort = environment(L"QUORIN_FAKE_STATUS_PORT");
        if (!statusPort.empty()) {
            g_statusPort =
                static_cast<unsigned short>(std::wcstoul(statusPort.c_str(), nullptr, 0));
        }
        const std::wstring fault = environment(L"QUORIN_FAKE_PORT_FAULT");
        g_fault = fault == L"in" ? Fault::In : fault == L"null" ? Fault::Null : Fault::None;
        const std::wstring from = environment(L"QUORIN_FAKE_PORT_FAULT_FROM");
        if (!from.empty()) g_faultFrom = std::wcstoul(from.c_str(), nullptr, 0);
        const std::wstring flip = environment(L"QUORIN_FAKE_PORT_FLIP_US");
        if (!flip.empty()) {
            g_flipTicks = static_cast<LONGLONG>(std::wcstoul(flip.c_str(), nullptr, 0)) *
                          g_frequency / 1000000;
        }
        g_logging = !environment(L"QUORIN_FAKE_PORT_LOG").empty();
        if (g_logging) g_calls.reserve(1 << 20);
    } else if (reason == DLL_PROCESS_DETACH) {
        writeLog();
    }
    return TRUE;
}

}  // extern "C"
