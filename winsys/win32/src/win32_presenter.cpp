// SPDX-License-Identifier: MIT
// The Win32 presenter: its parts joined (the window class, window mirror, input, wait, frame
// pacing), the fonts, the system menu and the minimised painting.
#include "winsys/win32/win32_presenter.h"

#include <windows.h>

#include <stdexcept>
#include <string>

#include "input.h"
#include "native_loop_ticks.h"
#include "native_menus.h"
#include "text_conversion.h"
#include "wait.h"
#include "window_mirror.h"
#include "winsys/attached_core.h"
#include "winsys/dialog_units.h"
#include "winsys/frame_pacer.h"

namespace winsys::win32 {
namespace {

constexpr wchar_t kWindowClass[] = L"QuorinWindow";

// The client area less the controls: a top-level window has its template's style, without
// WS_CLIPCHILDREN as a dialog is, and what the core paints there must not cover the controls.
HDC clientDeviceOutsideControls(HWND hwnd) {
    return GetDCEx(hwnd, nullptr, DCX_CACHE | DCX_CLIPCHILDREN);
}

}  // namespace

// The presenter is its parts, a file pair each, cut as the other presenter is: window mirror,
// input, wait, frame pacing (the core's FramePacer) and the start, which here is the window
// class alone (a desktop is there whenever the program runs). So a part is found in the same
// place in both, and a fault fixed in one is looked for in the other's same part.
struct Win32Presenter::State {
    // The window class is registered by now (registerWindowClass), the timer made.
    State(const Presenter& clock, const std::string& programName, WaitableTimer timer)
        : name(programName),
          frames([&clock] { return clock.now(); },
                 [this](WindowHandle control, int check) { mirror.showCheck(control, check); }),
          wait([&clock] { return clock.now(); }, core, input, frames, nativeLoop,
               std::move(timer)) {
        current = this;
    }

    static base::Result<void> registerWindowClass() {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.style = CS_DBLCLKS;
        windowClass.lpfnWndProc = &State::windowProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_3DFACE + 1);
        windowClass.lpszClassName = kWindowClass;
        if (RegisterClassExW(&windowClass) != 0) return {};
        const auto error = static_cast<int>(GetLastError());
        return base::failure("the Win32 presenter could not register its window class (error " +
                                 std::to_string(error) + ")",
                             error);
    }

    ~State() {
        // While every part still stands: destroying a window calls the window procedure.
        mirror.destroyAll();
        UnregisterClassW(kWindowClass, instance);
        current = nullptr;
    }

    static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        State* state = current;
        if (state != nullptr && state->core.system != nullptr) {
            if (const WindowHandle handle = state->mirror.handleOf(hwnd)) {
                return state->input.topLevelMessage(hwnd, handle, message, wParam, lParam);
            }
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }

    static inline State* current = nullptr;

    std::string name;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    AttachedCore core;
    NativeLoopTicks nativeLoop;
    FramePacer frames;
    WindowMirror mirror{instance, kWindowClass, core, frames, nativeLoop};
    NativeInput input{core, mirror, nativeLoop, [this] { wait.tickInNativeLoop(); }};
    NativeWait wait;
};

base::Result<std::unique_ptr<Win32Presenter>> Win32Presenter::start(
    const std::string& programName) {
    if (State::current != nullptr) {
        throw std::logic_error("there can be only one Win32 presenter at a time");
    }
    QUORIN_TRY_ASSIGN(WaitableTimer timer, WaitableTimer::make());
    QUORIN_TRY(State::registerWindowClass());
    return std::unique_ptr<Win32Presenter>(new Win32Presenter(programName, std::move(timer)));
}

Win32Presenter::Win32Presenter(const std::string& programName, WaitableTimer timer)
    : m_state(std::make_unique<State>(*this, programName, std::move(timer))) {}

Win32Presenter::~Win32Presenter() = default;

void* Win32Presenter::nativeWindow(WindowHandle window) const {
    return m_state->mirror.find(window);
}

void Win32Presenter::attach(WindowSystem* system) {
    // A core that goes away takes its windows with it.
    if (system == nullptr) m_state->mirror.destroyAll();
    m_state->core.system = system;
}

void Win32Presenter::waitForInput(std::optional<Nanoseconds> deadline) {
    m_state->wait.wait(deadline);
}

void Win32Presenter::takePendingInput() { m_state->wait.takePending(); }

FontMetrics Win32Presenter::measureFont(const Font& font) {
    HFONT native = m_state->mirror.fontFor(font);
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

int Win32Presenter::textWidth(const Window& control) {
    // Measured as a static control draws its text: DrawText, "&" read as the mnemonic's mark
    // unless SS_NOPREFIX.
    HFONT native = m_state->mirror.fontFor(control.font);
    HDC screen = GetDC(nullptr);
    HGDIOBJ old = SelectObject(screen, native);
    std::wstring text = toWide(control.text);
    RECT extent{0, 0, 0, 0};
    const UINT prefix = (control.style & SS_NOPREFIX) != 0 ? DT_NOPREFIX : 0;
    DrawTextW(screen, text.data(), static_cast<int>(text.size()), &extent,
              DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS | prefix);
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    return extent.right - extent.left;
}

void Win32Presenter::windowCreated(const Window& window) { m_state->mirror.created(window); }

void Win32Presenter::windowChanged(const Window& window, Change change) {
    m_state->mirror.changed(window, change);
}

void Win32Presenter::windowDestroyed(const Window& window) { m_state->mirror.destroyed(window); }

void Win32Presenter::showSystemMenu(const Window& window, const std::vector<MenuItem>& items,
                                    std::optional<Point> at) {
    State& state = *m_state;
    HWND hwnd = state.mirror.find(window.handle);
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
    if (chosen != 0 && state.core.system != nullptr) {
        state.core.system->chooseSystemMenuItem(window.handle, static_cast<std::uint32_t>(chosen));
    }
}

bool Win32Presenter::startInteractiveMove(const Window&) {
    // The core's keyboard move runs: it keeps the ticks at their period, where the platform's own
    // move loop gives them only a window timer's (10 ms at the least).
    return false;
}

void Win32Presenter::eraseIconBackground(const Window& window) {
    HWND hwnd = m_state->mirror.find(window.handle);
    if (hwnd == nullptr) return;
    HDC device = clientDeviceOutsideControls(hwnd);
    RECT client{};
    GetClientRect(hwnd, &client);
    FillRect(device, &client, GetSysColorBrush(COLOR_3DFACE));
    ReleaseDC(hwnd, device);
}

void Win32Presenter::drawIcon(const Window& window, Point topLeft, IconHandle icon,
                              const std::vector<IconBitmap>& images) {
    HWND hwnd = m_state->mirror.find(window.handle);
    if (hwnd == nullptr) return;
    const int size = WindowSystem::systemMetric(SM_CXICON);
    HICON native = m_state->mirror.iconFor(icon, images, size);
    if (native == nullptr) return;
    HDC device = clientDeviceOutsideControls(hwnd);
    DrawIconEx(device, topLeft.x, topLeft.y, native, size, size, 0, nullptr, DI_NORMAL);
    ReleaseDC(hwnd, device);
}

}  // namespace winsys::win32
