// SPDX-License-Identifier: MIT
// The plain platform way to sample every 2 ms, for comparison with quorin's ticks: a window with
// five check boxes and SetTimer(2 ms), which reads the port through the same test DLL on each
// WM_TIMER and shows the bits. The system raises any period under its minimum (10 ms) to it.
//
//   settimer_reference SECONDS   runs that long, then ends with status 0
// The DLL (inpout32.dll, or inpoutx64.dll, beside this program) logs the reads, as for quorin.
#include <windows.h>

#include <cstdlib>

namespace {

using Inp32Function = short(__stdcall*)(short);

Inp32Function g_inp32 = nullptr;
HWND g_boxes[5] = {};
constexpr int kMasks[5] = {0x40, 0x80, 0x20, 0x10, 0x08};
constexpr UINT_PTR kSampleTimer = 1;
constexpr UINT_PTR kEndTimer = 2;

LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_TIMER:
            if (wParam == kSampleTimer && g_inp32 != nullptr) {
                const int value = g_inp32(0x379);
                for (int i = 0; i < 5; ++i) {
                    SendMessageW(g_boxes[i], BM_SETCHECK,
                                 (value & kMasks[i]) != 0 ? BST_CHECKED : BST_UNCHECKED, 0);
                }
            } else if (wParam == kEndTimer) {
                DestroyWindow(hwnd);
            }
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 5;
#if defined(_WIN64)
    const wchar_t* const name = L"inpoutx64.dll";
#else
    const wchar_t* const name = L"inpout32.dll";
#endif
    HMODULE dll = LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR);
    if (dll == nullptr) return 1;
    g_inp32 =
        reinterpret_cast<Inp32Function>(reinterpret_cast<void*>(GetProcAddress(dll, "Inp32")));
    if (g_inp32 == nullptr) return 1;

    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &windowProc;
    windowClass.hInstance = instance;
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_3DFACE + 1);
    windowClass.lpszClassName = L"SetTimerReference";
    RegisterClassW(&windowClass);
    HWND hwnd = CreateWindowExW(0, L"SetTimerReference", L"SetTimer reference",
                                WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 100, 100, 200, 160,
                                nullptr, nullptr, instance, nullptr);
    for (int i = 0; i < 5; ++i) {
        g_boxes[i] = CreateWindowExW(0, L"BUTTON", L"Pin", WS_CHILD | WS_VISIBLE | BS_CHECKBOX, 10,
                                     10 + 20 * i, 100, 16, hwnd, nullptr, instance, nullptr);
    }
    SetTimer(hwnd, kSampleTimer, 2, nullptr);
    SetTimer(hwnd, kEndTimer, static_cast<UINT>(seconds * 1000), nullptr);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    FreeLibrary(dll);
    return 0;
}
