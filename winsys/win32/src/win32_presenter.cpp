// SPDX-License-Identifier: MIT
// The Win32 presenter: native windows mirroring the core's, the message loop, the clock and the
// wait.
#include "winsys/win32/win32_presenter.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "native_icons.h"
#include "native_keys.h"
#include "native_loop_ticks.h"
#include "native_menus.h"
#include "native_styles.h"
#include "text_conversion.h"
#include "winsys/check_frames.h"
#include "winsys/dialog_units.h"
#include "winsys/window_system.h"

namespace winsys::win32 {
namespace {

constexpr wchar_t kWindowClass[] = L"QuorinWindow";

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
constexpr DWORD CREATE_WAITABLE_TIMER_HIGH_RESOLUTION = 0x00000002;
#endif

// The window rectangle, on the screen, whose client area is `client` under these styles.
RECT frameAround(const Rect& client, DWORD style, DWORD exStyle) {
    RECT frame{client.left, client.top, client.right, client.bottom};
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    return frame;
}

POINT clientOrigin(HWND hwnd) {
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    return origin;
}

}  // namespace

struct Win32Presenter::State {
    explicit State(const std::string& programName) : name(programName) {
        if (current != nullptr) {
            throw std::logic_error("there can be only one Win32 presenter at a time");
        }
        instance = GetModuleHandleW(nullptr);
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.style = CS_DBLCLKS;
        windowClass.lpfnWndProc = &State::windowProc;
        windowClass.hInstance = instance;
        windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_3DFACE + 1);
        windowClass.lpszClassName = kWindowClass;
        if (RegisterClassExW(&windowClass) == 0) {
            throw std::runtime_error("the window class cannot be registered");
        }
        // A high-resolution timer where the system has one; otherwise a plain one, with the
        // system's timer period brought down to a millisecond while the presenter lives.
        timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                       TIMER_ALL_ACCESS);
        if (timer == nullptr) {
            timer = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
            finerPeriod = timeBeginPeriod(1) == TIMERR_NOERROR;
        }
        if (timer == nullptr) {
            UnregisterClassW(kWindowClass, instance);
            throw std::runtime_error("no waitable timer");
        }
        current = this;
    }

    ~State() {
        destroyAll();
        icons.clear();
        for (const auto& [key, font] : fonts) DeleteObject(font);
        CloseHandle(timer);
        if (finerPeriod) timeEndPeriod(1);
        UnregisterClassW(kWindowClass, instance);
        current = nullptr;
    }

    HWND find(WindowHandle handle) const {
        const auto it = natives.find(handle);
        return it == natives.end() ? nullptr : it->second;
    }

    WindowHandle handleOf(HWND hwnd) const {
        const auto it = handles.find(hwnd);
        return it == handles.end() ? 0 : it->second;
    }

    void remember(WindowHandle handle, HWND hwnd) {
        natives[handle] = hwnd;
        handles[hwnd] = handle;
    }

    void forget(WindowHandle handle) {
        if (const auto it = natives.find(handle); it != natives.end()) {
            nativeLoop.windowGone(it->second);
            handles.erase(it->second);
            natives.erase(it);
        }
        frames.forget(handle);
        placed.erase(handle);
    }

    // Our own destruction: the WM_DESTROYs it causes are not someone else's doing.
    void destroyNative(HWND hwnd) {
        ++destroying;
        DestroyWindow(hwnd);
        --destroying;
        std::vector<WindowHandle> gone;
        for (const auto& [handle, native] : natives) {
            if (IsWindow(native) == FALSE) gone.push_back(handle);
        }
        for (const WindowHandle handle : gone) forget(handle);
    }

    void destroyAll() {
        std::vector<HWND> windows;
        for (const auto& [handle, hwnd] : natives) {
            // Top-level windows only: each takes its controls and the windows it owns along.
            if ((GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD) == 0) windows.push_back(hwnd);
        }
        for (HWND hwnd : windows) {
            if (IsWindow(hwnd) != FALSE) destroyNative(hwnd);
        }
        natives.clear();
        handles.clear();
        placed.clear();
    }

    HFONT fontFor(const Font& font) {
        const auto key = std::make_tuple(font.face, font.pointSize, font.weight, font.italic);
        if (const auto it = fonts.find(key); it != fonts.end()) return it->second;
        HDC screen = GetDC(nullptr);
        const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
        const int points = font.pointSize > 0 ? font.pointSize : 8;
        HFONT made =
            CreateFontW(-MulDiv(points, dpi, 72), 0, 0, 0,
                        font.weight > 0 ? font.weight : FW_NORMAL, font.italic ? TRUE : FALSE,
                        FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                        DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, toWide(font.face).c_str());
        if (made == nullptr) made = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
        fonts.emplace(key, made);
        return made;
    }

    HICON iconFor(IconHandle icon, int size) {
        if (icon == 0 || system == nullptr) return nullptr;
        const std::vector<IconBitmap>* images = system->iconImages(icon);
        if (images == nullptr) return nullptr;
        return icons.get(icon, *images, size);
    }

    void showIcon(const Window& window, HWND hwnd) {
        if (window.isTopLevel()) {
            const IconHandle small = window.smallIcon != 0 ? window.smallIcon : window.bigIcon;
            SendMessageW(
                hwnd, WM_SETICON, ICON_BIG,
                reinterpret_cast<LPARAM>(iconFor(window.bigIcon, GetSystemMetrics(SM_CXICON))));
            SendMessageW(hwnd, WM_SETICON, ICON_SMALL,
                         reinterpret_cast<LPARAM>(iconFor(small, GetSystemMetrics(SM_CXSMICON))));
        } else if (window.isIconStatic()) {
            SendMessageW(hwnd, STM_SETICON,
                         reinterpret_cast<WPARAM>(iconFor(window.staticIcon, window.rect.width())),
                         0);
        }
    }

    void showCheck(WindowHandle control, int check) {
        if (HWND hwnd = find(control)) {
            SendMessageW(hwnd, BM_SETCHECK, check != 0 ? BST_CHECKED : BST_UNCHECKED, 0);
        }
    }

    // The frame that is due, if one is.
    void runDueFrame() {
        if (!nextFrame || Presenter::Clock::now() < *nextFrame) return;
        const bool showed =
            frames.frame([this](WindowHandle control, int check) { showCheck(control, check); });
        nextFrame.reset();
        if (showed) nextFrame = Presenter::Clock::now() + CheckFrames::kFrame;
    }

    void applyFocus(WindowHandle handle) {
        const Window* window = system != nullptr ? system->find(handle) : nullptr;
        HWND hwnd = find(handle);
        if (window == nullptr || hwnd == nullptr || GetActiveWindow() != hwnd) return;
        HWND target = window->focus != 0 ? find(window->focus) : nullptr;
        SetFocus(target != nullptr ? target : hwnd);
    }

    void placeFirstTime(WindowHandle handle, HWND hwnd) {
        if (!placed.insert(handle).second) return;
        RECT area{};
        HWND owner = GetWindow(hwnd, GW_OWNER);
        if (owner != nullptr && IsWindowVisible(owner) != FALSE && IsIconic(owner) == FALSE) {
            GetWindowRect(owner, &area);
        } else {
            MONITORINFO monitor{};
            monitor.cbSize = sizeof monitor;
            GetMonitorInfoW(
                MonitorFromWindow(owner != nullptr ? owner : hwnd, MONITOR_DEFAULTTOPRIMARY),
                &monitor);
            area = monitor.rcWork;
        }
        RECT frame{};
        GetWindowRect(hwnd, &frame);
        const int width = frame.right - frame.left;
        const int height = frame.bottom - frame.top;
        SetWindowPos(hwnd, nullptr, (area.left + area.right - width) / 2,
                     (area.top + area.bottom - height) / 2, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    void showTopLevel(const Window& window, HWND hwnd) {
        placeFirstTime(window.handle, hwnd);
        ++applying;
        ShowWindow(hwnd, window.minimised ? SW_SHOWMINIMIZED : SW_SHOW);
        --applying;
        if (!window.minimised) SetForegroundWindow(hwnd);
        reportPosition(window.handle, hwnd);
    }

    void reportPosition(WindowHandle handle, HWND hwnd) {
        if (system == nullptr || IsIconic(hwnd) != FALSE) return;
        const POINT origin = clientOrigin(hwnd);
        system->clientMoved(handle, origin.x, origin.y);
    }

    void moveClientTo(HWND hwnd, const Rect& rect) {
        const RECT frame = frameAround(rect, static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)),
                                       static_cast<DWORD>(GetWindowLongW(hwnd, GWL_EXSTYLE)));
        SetWindowPos(hwnd, nullptr, frame.left, frame.top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    // A message the core takes before any window sees it; true when it is not to be dispatched.
    bool takenByCore(const MSG& message) {
        // Only key messages and button presses can be the core's: the rest (paints, the mouse's
        // moves) are dispatched without looking up their top-level window.
        const UINT type = message.message;
        const bool input = (type >= WM_KEYDOWN && type <= WM_SYSKEYUP) ||
                           (type >= WM_LBUTTONDOWN && type <= WM_MBUTTONUP);
        if (!input || system == nullptr || message.hwnd == nullptr) return false;
        const WindowHandle handle = handleOf(GetAncestor(message.hwnd, GA_ROOT));
        if (handle == 0) return false;
        switch (message.message) {
            case WM_KEYDOWN:
            case WM_SYSKEYDOWN:
                if (const std::optional<Key> key = coreKeyOf(message.message, message.wParam)) {
                    system->pressKey(handle, *key);
                    return true;
                }
                return false;
            case WM_KEYUP:
            case WM_SYSKEYUP:
                return isCoreKeyRelease(message.message, message.wParam);
            case WM_RBUTTONDOWN:
            case WM_RBUTTONDBLCLK: {
                // Every right press opens the core's menu, the second of a double click too.
                POINT at{static_cast<short>(LOWORD(message.lParam)),
                         static_cast<short>(HIWORD(message.lParam))};
                ClientToScreen(message.hwnd, &at);
                system->contextClick(handle, Point{at.x, at.y});
                return true;
            }
            case WM_RBUTTONUP:
                return true;
            case WM_LBUTTONDOWN:
            case WM_LBUTTONDBLCLK:
            case WM_LBUTTONUP:
            case WM_MBUTTONDOWN:
            case WM_MBUTTONUP:
                // A window that takes no input (its owner's modal run) does not even show a
                // pressed button.
                return !system->acceptsInput(handle);
            default:
                return false;
        }
    }

    // The core's due messages (ticks, paints, what it posted), as its own loop would dispatch
    // them, from inside a native loop; a few at a time, so that the native loop's mouse and keys
    // keep flowing.
    void tickInNativeLoop() {
        for (int i = 0; i < 16 && system != nullptr && system->dispatchOne(); ++i) {
        }
        runDueFrame();
    }

    // Dispatches every message that is waiting; true when there was one.
    bool pump() {
        bool any = false;
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
            any = true;
            if (message.message == WM_QUIT) continue;
            if (takenByCore(message)) continue;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        runDueFrame();
        return any;
    }

    void wait(std::optional<Presenter::Nanoseconds> deadline) {
        if (pump()) return;
        std::optional<Presenter::Clock::time_point> wake;
        if (deadline) wake = Presenter::Clock::time_point(*deadline);
        if (nextFrame && (!wake || *nextFrame < *wake)) wake = *nextFrame;
        DWORD count = 0;
        if (wake) {
            const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(
                *wake - Presenter::Clock::now());
            if (left.count() <= 0) {
                runDueFrame();
                return;
            }
            // Relative, in 100 ns units.
            LARGE_INTEGER due;
            due.QuadPart = -std::max<LONGLONG>(1, left.count() / 100);
            if (SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE) != FALSE) count = 1;
        }
        MsgWaitForMultipleObjectsEx(count, count != 0 ? &timer : nullptr, INFINITE, QS_ALLINPUT,
                                    MWMO_INPUTAVAILABLE);
        pump();
    }

    LRESULT topLevelMessage(HWND hwnd, WindowHandle handle, UINT message, WPARAM wParam,
                            LPARAM lParam) {
        switch (message) {
            case WM_COMMAND:
                if (HIWORD(wParam) == BN_CLICKED && lParam != 0) {
                    const WindowHandle control = handleOf(reinterpret_cast<HWND>(lParam));
                    if (control != 0) system->click(control);
                }
                return 0;
            case WM_SYSCOMMAND: {
                // The low four bits mark the system's own use: a move or size by mouse, and the
                // menu opened by key or mouse, which the window runs itself.
                const WPARAM command = wParam & 0xFFF0;
                if ((wParam & 0x000F) != 0 || command == SC_KEYMENU || command == SC_MOUSEMENU) {
                    break;
                }
                if (command == SC_CLOSE) {
                    system->closeBox(handle);
                } else if (command == SC_MINIMIZE) {
                    system->requestMinimise(handle);
                } else if (command == SC_RESTORE) {
                    system->requestRestore(handle);
                } else {
                    system->chooseSystemMenuItem(handle, static_cast<std::uint32_t>(wParam));
                }
                return 0;
            }
            case WM_INITMENUPOPUP:
                // The window's own system menu shows the core's items, as they are now.
                if (HIWORD(lParam) != 0) {
                    const MenuHandle menu = system->systemMenu(handle, false);
                    if (menu != 0)
                        fillMenu(reinterpret_cast<HMENU>(wParam), system->menuItems(menu));
                    return 0;
                }
                break;
            case WM_CLOSE:
                // A request: the core decides, and destroys the window itself.
                system->closeBox(handle);
                return 0;
            case WM_ACTIVATE:
                if (LOWORD(wParam) != WA_INACTIVE) applyFocus(handle);
                return 0;
            case WM_ENTERSIZEMOVE:
            case WM_ENTERMENULOOP:
                nativeLoop.enter(hwnd);
                break;
            case WM_EXITSIZEMOVE:
            case WM_EXITMENULOOP:
                nativeLoop.leave();
                break;
            case WM_TIMER:
                if (nativeLoop.isOurs(hwnd, wParam)) {
                    tickInNativeLoop();
                    return 0;
                }
                break;
            case WM_PAINT: {
                PAINTSTRUCT paint;
                BeginPaint(hwnd, &paint);
                EndPaint(hwnd, &paint);
                // The core paints its own way, minimised too.
                system->exposed(handle);
                return 0;
            }
            case WM_SIZE:
                if (applying == 0 && (wParam == SIZE_MINIMIZED || wParam == SIZE_RESTORED)) {
                    const bool minimised = wParam == SIZE_MINIMIZED;
                    if (minimised != system->isMinimised(handle)) {
                        if (minimised) {
                            system->requestMinimise(handle);
                        } else {
                            system->requestRestore(handle);
                        }
                    }
                }
                return 0;
            case WM_MOVE:
                reportPosition(handle, hwnd);
                return 0;
            case WM_QUERYDRAGICON:
                if (const Window* window = system->find(handle)) {
                    return reinterpret_cast<LRESULT>(
                        iconFor(window->bigIcon, GetSystemMetrics(SM_CXICON)));
                }
                return 0;
            case WM_DESTROY:
                if (destroying == 0) {
                    // Not ours: the core closes the window, as by its close box.
                    forget(handle);
                    system->takenAway(handle);
                }
                return 0;
            default:
                break;
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }

    static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        State* state = current;
        if (state != nullptr && state->system != nullptr) {
            if (const WindowHandle handle = state->handleOf(hwnd)) {
                return state->topLevelMessage(hwnd, handle, message, wParam, lParam);
            }
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }

    static inline State* current = nullptr;

    std::string name;
    HINSTANCE instance = nullptr;
    HANDLE timer = nullptr;
    bool finerPeriod = false;
    WindowSystem* system = nullptr;
    std::unordered_map<WindowHandle, HWND> natives;
    std::unordered_map<HWND, WindowHandle> handles;
    std::unordered_set<WindowHandle> placed;  // shown before: placed only the first time
    std::map<std::tuple<std::string, int, int, bool>, HFONT> fonts;
    NativeIcons icons;
    NativeLoopTicks nativeLoop;
    CheckFrames frames;
    std::optional<Presenter::Clock::time_point> nextFrame;
    int destroying = 0;  // inside our own DestroyWindow
    int applying = 0;    // inside our own ShowWindow
};

Win32Presenter::Win32Presenter(const std::string& programName)
    : m_state(std::make_unique<State>(programName)) {}

Win32Presenter::~Win32Presenter() = default;

void* Win32Presenter::nativeWindow(WindowHandle window) const { return m_state->find(window); }

void Win32Presenter::attach(WindowSystem* system) {
    // A core that goes away takes its windows with it.
    if (system == nullptr) m_state->destroyAll();
    m_state->system = system;
}

void Win32Presenter::waitForInput(std::optional<Nanoseconds> deadline) { m_state->wait(deadline); }

void Win32Presenter::takePendingInput() {
    // Inside a native loop the queue is the loop's: a button release taken from it would leave
    // a drag without its end.
    if (m_state->nativeLoop.active()) {
        m_state->runDueFrame();
    } else {
        m_state->pump();
    }
}

FontMetrics Win32Presenter::measureFont(const Font& font) {
    HFONT native = m_state->fontFor(font);
    HDC screen = GetDC(nullptr);
    HGDIOBJ old = SelectObject(screen, native);
    const std::wstring sample = toWide(std::string(kAverageWidthSample));
    SIZE extent{};
    GetTextExtentPoint32W(screen, sample.c_str(), static_cast<int>(sample.size()), &extent);
    TEXTMETRICW metrics{};
    GetTextMetricsW(screen, &metrics);
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    return FontMetrics{averageWidthFromExtent(extent.cx), metrics.tmHeight};
}

void Win32Presenter::windowCreated(const Window& window) {
    State& state = *m_state;
    // A handle a core had before may come again: its frames and placement start afresh.
    state.forget(window.handle);
    HWND hwnd = nullptr;
    if (window.isTopLevel()) {
        const DWORD style = topLevelStyle(window.style);
        const DWORD ex = topLevelExStyle(window);
        const RECT frame = frameAround(window.rect, style, ex);
        hwnd = CreateWindowExW(ex, kWindowClass, toWide(window.text).c_str(), style, frame.left,
                               frame.top, frame.right - frame.left, frame.bottom - frame.top,
                               state.find(window.owner), nullptr, state.instance, nullptr);
        if (hwnd == nullptr) return;
        state.remember(window.handle, hwnd);
        state.showIcon(window, hwnd);
        if (window.visible) state.showTopLevel(window, hwnd);
        return;
    }
    HWND parent = state.find(window.parent);
    if (parent == nullptr) return;
    const wchar_t* windowClass = nullptr;
    DWORD style = WS_CHILD;
    if (window.kind == WindowKind::Button) {
        windowClass = L"BUTTON";
        style |= buttonStyle(window);
    } else if (window.kind == WindowKind::Static) {
        windowClass = L"STATIC";
        style |= staticStyle(window);
    } else {
        return;
    }
    if (window.visible) style |= WS_VISIBLE;
    if (!window.enabled) style |= WS_DISABLED;
    hwnd = CreateWindowExW(
        0, windowClass, window.isIconStatic() ? L"" : toWide(window.text).c_str(), style,
        window.rect.left, window.rect.top, window.rect.width(), window.rect.height(), parent,
        reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(static_cast<std::uint16_t>(window.id))),
        state.instance, nullptr);
    if (hwnd == nullptr) return;
    state.remember(window.handle, hwnd);
    SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(state.fontFor(window.font)), FALSE);
    if (window.isCheckBox()) state.showCheck(window.handle, window.check);
    state.showIcon(window, hwnd);
}

void Win32Presenter::windowChanged(const Window& window, Change change) {
    State& state = *m_state;
    HWND hwnd = state.find(window.handle);
    if (hwnd == nullptr) return;
    switch (change) {
        case Change::Text:
            if (!window.isIconStatic()) SetWindowTextW(hwnd, toWide(window.text).c_str());
            break;
        case Change::Check:
            if (state.frames.changed(window.handle, window.check)) {
                state.nextFrame = Presenter::Clock::now();
            }
            break;
        case Change::Enabled:
            // A top-level is disabled only while another window's modal run goes on: its
            // controls keep their look, since greying them would tell of a fault there is not.
            if (!window.isTopLevel()) EnableWindow(hwnd, window.enabled ? TRUE : FALSE);
            break;
        case Change::Visible:
            if (!window.isTopLevel()) {
                ShowWindow(hwnd, window.visible ? SW_SHOWNA : SW_HIDE);
            } else if (window.visible) {
                state.showTopLevel(window, hwnd);
            } else {
                ShowWindow(hwnd, SW_HIDE);
            }
            break;
        case Change::Minimised:
            if (window.isTopLevel() && window.visible &&
                (IsIconic(hwnd) != FALSE) != window.minimised) {
                ++state.applying;
                ShowWindow(hwnd, window.minimised ? SW_MINIMIZE : SW_RESTORE);
                --state.applying;
            }
            break;
        case Change::Icon:
            state.showIcon(window, hwnd);
            break;
        case Change::Focus:
            state.applyFocus(window.handle);
            break;
        case Change::Position:
            if (window.isTopLevel()) state.moveClientTo(hwnd, window.rect);
            break;
    }
}

void Win32Presenter::windowDestroyed(const Window& window) {
    State& state = *m_state;
    HWND hwnd = state.find(window.handle);
    state.forget(window.handle);
    if (hwnd != nullptr && IsWindow(hwnd) != FALSE) state.destroyNative(hwnd);
}

void Win32Presenter::showSystemMenu(const Window& window, const std::vector<MenuItem>& items,
                                    std::optional<Point> at) {
    State& state = *m_state;
    HWND hwnd = state.find(window.handle);
    if (hwnd == nullptr || items.empty()) return;
    HMENU menu = CreatePopupMenu();
    fillMenu(menu, items);
    const POINT origin = clientOrigin(hwnd);
    const POINT where = at ? POINT{at->x, at->y} : origin;
    // A popup closes when its window loses the foreground only if the window has it.
    SetForegroundWindow(hwnd);
    // Without notifications the window hears nothing of the menu's loop: its ticks are kept
    // going here.
    state.nativeLoop.enter(hwnd);
    const BOOL chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY,
                                       where.x, where.y, 0, hwnd, nullptr);
    state.nativeLoop.leave();
    DestroyMenu(menu);
    PostMessageW(hwnd, WM_NULL, 0, 0);
    if (chosen != 0 && state.system != nullptr) {
        state.system->chooseSystemMenuItem(window.handle, static_cast<std::uint32_t>(chosen));
    }
}

bool Win32Presenter::startInteractiveMove(const Window&) {
    // The core's keyboard move runs: it keeps the ticks at their period, where the platform's own
    // move loop gives them only a window timer's (10 ms at the least).
    return false;
}

void Win32Presenter::eraseIconBackground(const Window& window) {
    HWND hwnd = m_state->find(window.handle);
    if (hwnd == nullptr) return;
    HDC device = GetDC(hwnd);
    RECT client{};
    GetClientRect(hwnd, &client);
    FillRect(device, &client, GetSysColorBrush(COLOR_3DFACE));
    ReleaseDC(hwnd, device);
}

void Win32Presenter::drawIcon(const Window& window, Point topLeft, IconHandle icon,
                              const std::vector<IconBitmap>& images) {
    HWND hwnd = m_state->find(window.handle);
    if (hwnd == nullptr) return;
    const int size = WindowSystem::systemMetric(SM_CXICON);
    HICON native = m_state->icons.get(icon, images, size);
    if (native == nullptr) return;
    HDC device = GetDC(hwnd);
    DrawIconEx(device, topLeft.x, topLeft.y, native, size, size, 0, nullptr, DI_NORMAL);
    ReleaseDC(hwnd, device);
}

}  // namespace winsys::win32
