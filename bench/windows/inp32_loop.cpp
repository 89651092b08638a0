// SPDX-License-Identifier: MIT
// The floor under quorin-watch.exe's fast mode: Inp32 of the port DLL beside it called back to
// back on the status register, with nothing else done; the watch's samples a second are set
// against its calls a second in the same run.
//
// Usage: inp32_loop.exe SECONDS [--stamped]. Ends printing "reads_per_s N"; status 1 when the DLL
// or its Inp32 is missing. --stamped reads the performance counter after every call, as the least
// any loop that stamps its samples must do: the part of the gap to the bare loop that time stamps
// cost.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using Inp32Function = short(__stdcall*)(short);

constexpr short kStatusRegister = 0x379;

LONGLONG counterNow() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc >= 2 ? std::strtod(argv[1], nullptr) : 0;
    const bool stamped = argc == 3 && std::strcmp(argv[2], "--stamped") == 0;
    if (!(seconds > 0) || seconds > 3600 || argc > 3 || (argc == 3 && !stamped)) {
        std::fprintf(stderr, "usage: inp32_loop.exe SECONDS (up to 3600) [--stamped]\n");
        return 2;
    }
    // The DLL beside the program, as quorin-watch.exe finds it.
    const HMODULE dll =
        LoadLibraryExW(L"inpout32.dll", nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR);
    const auto inp32 = dll == nullptr ? nullptr
                                      : reinterpret_cast<Inp32Function>(
                                            reinterpret_cast<void*>(GetProcAddress(dll, "Inp32")));
    if (inp32 == nullptr) {
        std::fprintf(stderr, "inp32_loop: no inpout32.dll with Inp32 beside the program\n");
        return 1;
    }
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    const LONGLONG start = counterNow();
    const LONGLONG end =
        start + static_cast<LONGLONG>(seconds * static_cast<double>(frequency.QuadPart));
    unsigned long long reads = 0;
    LONGLONG now = start;
    // The clock is looked at once every 4096 calls, so the floor is the DLL's own. Stamped, once
    // a call as well.
    unsigned sum = 0;
    LONGLONG stamp = 0;
    while ((now = counterNow()) < end) {
        for (int i = 0; i < 4096; ++i) {
            sum += static_cast<unsigned short>(inp32(kStatusRegister));
            if (stamped) stamp = counterNow();
        }
        reads += 4096;
    }
    if (sum == 1 || stamp < 0) return 1;  // keeps the results and the stamps in use
    std::printf("reads_per_s %.0f\n", static_cast<double>(reads) *
                                          static_cast<double>(frequency.QuadPart) /
                                          static_cast<double>(now - start));
    return 0;
}
