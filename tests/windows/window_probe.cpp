// SPDX-License-Identifier: MIT
// A small Win32 console program through which the Windows end-to-end tests see and drive
// quorin's windows from outside, as another program on the desktop can.
//
//   window_probe wait CAPTION SECONDS   waits until a visible top-level window has CAPTION
//   window_probe gone CAPTION SECONDS   waits until none has
//   window_probe checks CAPTION         prints "Pin 10=1 Pin 11=0 ..." for its check boxes
//   window_probe texts CAPTION          prints the class and text of each child, one a line
//   window_probe natives CAPTION        prints the window's and then each child's native
//                                       class, style, extended style, id and enabled state:
//                                       "CLASS style=0x... ex=0x... id=N enabled=0|1 [TEXT]"
//   window_probe labels CAPTION FACE POINTS
//                                       prints each text static's text and how it lies in it:
//                                       "TEXT<TAB>x=X width=W needs=N window-width=WW base=B"
//                                       (N: the width its text takes on one line in the template
//                                       font FACE at POINTS, B that font's average character
//                                       width; x and WW in its window's client area)
//   window_probe close CAPTION          posts the command a click on its close box gives
//                                       (WM_SYSCOMMAND, SC_CLOSE)
//   window_probe quit CAPTION           posts WM_QUIT to the thread of the window
//   window_probe keys CAPTION KEY...    brings it to the front and types KEYs: enter, escape,
//                                       tab, space, alt+space, alt+f4, or a letter
// Exit status 0 when it did what was asked, 1 otherwise (with a line on stderr).
#include <windows.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

std::wstring wide(const char* text) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    std::wstring result(static_cast<std::size_t>(length > 0 ? length - 1 : 0), L'\0');
    if (length > 1) MultiByteToWideChar(CP_UTF8, 0, text, -1, result.data(), length);
    return result;
}

std::string narrow(const std::wstring& text) {
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<std::size_t>(length > 0 ? length - 1 : 0), '\0');
    if (length > 1) {
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, result.data(), length, nullptr, nullptr);
    }
    return result;
}

std::wstring textOf(HWND hwnd) {
    wchar_t buffer[512];
    const int length = GetWindowTextW(hwnd, buffer, 512);
    return std::wstring(buffer, static_cast<std::size_t>(length > 0 ? length : 0));
}

std::wstring classOf(HWND hwnd) {
    wchar_t buffer[256];
    const int length = GetClassNameW(hwnd, buffer, 256);
    return std::wstring(buffer, static_cast<std::size_t>(length > 0 ? length : 0));
}

struct Search {
    std::wstring caption;
    HWND found = nullptr;
};

BOOL CALLBACK matchTopLevel(HWND hwnd, LPARAM context) {
    auto* search = reinterpret_cast<Search*>(context);
    if (IsWindowVisible(hwnd) != FALSE && textOf(hwnd) == search->caption) {
        search->found = hwnd;
        return FALSE;
    }
    return TRUE;
}

HWND findTopLevel(const std::wstring& caption) {
    Search search{caption};
    EnumWindows(&matchTopLevel, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::vector<HWND> children(HWND parent) {
    std::vector<HWND> result;
    for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        result.push_back(child);
    }
    return result;
}

// One line of what another program reads off a native window: its class, styles, id (as
// GetDlgCtrlID gives it, an int) and whether it takes input.
std::string nativeLine(HWND hwnd) {
    char line[160];
    std::snprintf(line, sizeof line, "style=0x%08lX ex=0x%08lX id=%d enabled=%d",
                  static_cast<unsigned long>(GetWindowLongW(hwnd, GWL_STYLE)),
                  static_cast<unsigned long>(GetWindowLongW(hwnd, GWL_EXSTYLE)), GetDlgCtrlID(hwnd),
                  IsWindowEnabled(hwnd) != FALSE ? 1 : 0);
    const std::string text = narrow(textOf(hwnd));
    return narrow(classOf(hwnd)) + ' ' + line + (text.empty() ? "" : " " + text);
}

// The font a dialog template names, FACE at POINTS, as a dialog's controls are given it. Another
// process's font handle (WM_GETFONT) cannot be read here, so the template's font is made anew;
// its base units, against the window's size, show that it is the one the window was laid out in.
HFONT templateFont(const std::wstring& face, int points) {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return CreateFontW(-MulDiv(points, dpi, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                       DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_SWISS, face.c_str());
}

// The width `text` takes on one line in `font`, as a static draws it (DrawText, "&" as the
// mnemonic's mark unless the style has SS_NOPREFIX).
int textWidth(HFONT font, const std::wstring& text, LONG style) {
    HDC screen = GetDC(nullptr);
    HGDIOBJ old = SelectObject(screen, font);
    RECT extent{0, 0, 0, 0};
    const UINT prefix = (style & SS_NOPREFIX) != 0 ? DT_NOPREFIX : 0;
    DrawTextW(screen, text.c_str(), static_cast<int>(text.size()), &extent,
              DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS | prefix);
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    return extent.right - extent.left;
}

// The font's horizontal base unit: the extent of "A..Za..z" divided by 52, rounded.
int averageWidth(HFONT font) {
    const int extent = textWidth(font, L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 0);
    return (extent + 26) / 52;
}

bool isCheckBox(HWND hwnd) {
    if (classOf(hwnd) != L"Button" && classOf(hwnd) != L"BUTTON") return false;
    const LONG type = GetWindowLongW(hwnd, GWL_STYLE) & BS_TYPEMASK;
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX;
}

HWND require(const std::wstring& caption) {
    HWND hwnd = findTopLevel(caption);
    if (hwnd == nullptr) {
        std::fprintf(stderr, "window_probe: no window \"%s\"\n", narrow(caption).c_str());
        std::exit(1);
    }
    return hwnd;
}

bool waitFor(const std::wstring& caption, double seconds, bool present) {
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    while (true) {
        if ((findTopLevel(caption) != nullptr) == present) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void addKey(std::vector<INPUT>& inputs, WORD key, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    inputs.push_back(input);
}

bool typeKey(const std::string& name) {
    std::vector<INPUT> inputs;
    WORD modifier = 0;
    std::string key = name;
    if (key.rfind("alt+", 0) == 0) {
        modifier = VK_MENU;
        key = key.substr(4);
    } else if (key.rfind("shift+", 0) == 0) {
        modifier = VK_SHIFT;
        key = key.substr(6);
    }
    WORD vk = 0;
    if (key == "enter") {
        vk = VK_RETURN;
    } else if (key == "escape") {
        vk = VK_ESCAPE;
    } else if (key == "tab") {
        vk = VK_TAB;
    } else if (key == "space") {
        vk = VK_SPACE;
    } else if (key == "f4") {
        vk = VK_F4;
    } else if (key == "f10") {
        vk = VK_F10;
    } else if (key.size() == 1 && std::isalnum(static_cast<unsigned char>(key[0]))) {
        vk = static_cast<WORD>(std::toupper(static_cast<unsigned char>(key[0])));
    } else {
        std::fprintf(stderr, "window_probe: unknown key \"%s\"\n", name.c_str());
        return false;
    }
    if (modifier != 0) addKey(inputs, modifier, false);
    addKey(inputs, vk, false);
    addKey(inputs, vk, true);
    if (modifier != 0) addKey(inputs, modifier, true);
    return SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) ==
           inputs.size();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs(
            "usage: window_probe wait|gone|checks|texts|natives|labels|close|quit|keys CAPTION "
            "...\n",
            stderr);
        return 2;
    }
    const std::string command = argv[1];
    const std::wstring caption = wide(argv[2]);
    if (command == "wait" || command == "gone") {
        const double seconds = argc > 3 ? std::atof(argv[3]) : 10.0;
        if (waitFor(caption, seconds, command == "wait")) return 0;
        std::fprintf(stderr, "window_probe: \"%s\" %s after %.1f s\n", argv[2],
                     command == "wait" ? "did not appear" : "is still there", seconds);
        return 1;
    }
    HWND window = require(caption);
    if (command == "checks") {
        std::string line;
        for (HWND child : children(window)) {
            if (!isCheckBox(child)) continue;
            const LRESULT state = SendMessageW(child, BM_GETCHECK, 0, 0);
            if (!line.empty()) line += ' ';
            line += narrow(textOf(child)) + '=' + std::to_string(state);
        }
        std::printf("%s\n", line.c_str());
        return 0;
    }
    if (command == "texts") {
        for (HWND child : children(window)) {
            std::printf("%s|%s|%s\n", narrow(classOf(child)).c_str(), narrow(textOf(child)).c_str(),
                        IsWindowEnabled(child) != FALSE ? "enabled" : "disabled");
        }
        return 0;
    }
    if (command == "natives") {
        std::printf("%s\n", nativeLine(window).c_str());
        for (HWND child : children(window)) std::printf("%s\n", nativeLine(child).c_str());
        return 0;
    }
    if (command == "labels") {
        if (argc < 5) {
            std::fputs("usage: window_probe labels CAPTION FACE POINTS\n", stderr);
            return 2;
        }
        HFONT font = templateFont(wide(argv[3]), std::atoi(argv[4]));
        RECT client{};
        GetClientRect(window, &client);
        for (HWND child : children(window)) {
            const LONG type = GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK;
            if (classOf(child) != L"Static" || type == SS_ICON || textOf(child).empty()) continue;
            RECT rect{};
            GetClientRect(child, &rect);
            MapWindowPoints(child, window, reinterpret_cast<POINT*>(&rect), 2);
            std::printf("%s\tx=%ld width=%ld needs=%d window-width=%ld base=%d\n",
                        narrow(textOf(child)).c_str(), rect.left, rect.right - rect.left,
                        textWidth(font, textOf(child), GetWindowLongW(child, GWL_STYLE)),
                        client.right, averageWidth(font));
        }
        DeleteObject(font);
        return 0;
    }
    if (command == "close") {
        return PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0) != FALSE ? 0 : 1;
    }
    if (command == "quit") {
        const DWORD thread = GetWindowThreadProcessId(window, nullptr);
        return PostThreadMessageW(thread, WM_QUIT, 0, 0) != FALSE ? 0 : 1;
    }
    if (command == "keys") {
        SetForegroundWindow(window);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        for (int i = 3; i < argc; ++i) {
            if (!typeKey(argv[i])) return 1;
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
        }
        return 0;
    }
    std::fprintf(stderr, "window_probe: unknown command \"%s\"\n", argv[1]);
    return 2;
}
