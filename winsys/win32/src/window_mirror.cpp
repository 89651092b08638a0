// SPDX-License-Identifier: MIT
// The native windows of the core's windows and controls: made, changed, placed and destroyed.
#include "window_mirror.h"

#include <vector>

#include "native_styles.h"
#include "text_conversion.h"

namespace winsys::win32 {
namespace {

// The window rectangle, on the screen, whose client area is `client` under these styles.
RECT frameAround(const Rect& client, DWORD style, DWORD exStyle) {
    RECT frame{client.left, client.top, client.right, client.bottom};
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    return frame;
}

void moveClientTo(HWND hwnd, const Rect& rect) {
    const RECT frame = frameAround(rect, static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)),
                                   static_cast<DWORD>(GetWindowLongW(hwnd, GWL_EXSTYLE)));
    SetWindowPos(hwnd, nullptr, frame.left, frame.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

POINT clientOrigin(HWND hwnd) {
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    return origin;
}

WindowMirror::~WindowMirror() {
    destroyAll();
    m_icons.clear();
    for (const auto& [key, font] : m_fonts) DeleteObject(font);
}

HWND WindowMirror::find(WindowHandle handle) const {
    const auto it = m_natives.find(handle);
    return it == m_natives.end() ? nullptr : it->second;
}

WindowHandle WindowMirror::handleOf(HWND hwnd) const {
    const auto it = m_handles.find(hwnd);
    return it == m_handles.end() ? 0 : it->second;
}

void WindowMirror::remember(WindowHandle handle, HWND hwnd) {
    m_natives[handle] = hwnd;
    m_handles[hwnd] = handle;
}

void WindowMirror::forget(WindowHandle handle) {
    if (const auto it = m_natives.find(handle); it != m_natives.end()) {
        m_nativeLoop.windowGone(it->second);
        m_handles.erase(it->second);
        m_natives.erase(it);
    }
    m_frames.forget(handle);
    m_placed.erase(handle);
}

// Our own destruction: the WM_DESTROYs it causes are not someone else's doing.
void WindowMirror::destroyNative(HWND hwnd) {
    ++m_destroying;
    DestroyWindow(hwnd);
    --m_destroying;
    std::vector<WindowHandle> gone;
    for (const auto& [handle, native] : m_natives) {
        if (IsWindow(native) == FALSE) gone.push_back(handle);
    }
    for (const WindowHandle handle : gone) forget(handle);
}

void WindowMirror::destroyAll() {
    std::vector<HWND> windows;
    for (const auto& [handle, hwnd] : m_natives) {
        // Top-level windows only: each takes its controls and the windows it owns along.
        if ((GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD) == 0) windows.push_back(hwnd);
    }
    for (HWND hwnd : windows) {
        if (IsWindow(hwnd) != FALSE) destroyNative(hwnd);
    }
    m_natives.clear();
    m_handles.clear();
    m_placed.clear();
}

HFONT WindowMirror::fontFor(const Font& font) {
    const auto key = std::make_tuple(font.face, font.pointSize, font.weight, font.italic);
    if (const auto it = m_fonts.find(key); it != m_fonts.end()) return it->second;
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    const int points = font.pointSize > 0 ? font.pointSize : 8;
    HFONT made = CreateFontW(-MulDiv(points, dpi, 72), 0, 0, 0,
                             font.weight > 0 ? font.weight : FW_NORMAL, font.italic ? TRUE : FALSE,
                             FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, toWide(font.face).c_str());
    if (made == nullptr) made = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    m_fonts.emplace(key, made);
    return made;
}

HICON WindowMirror::iconFor(IconHandle icon, int size) {
    if (icon == 0 || m_core.system == nullptr) return nullptr;
    const std::vector<IconBitmap>* images = m_core.system->iconImages(icon);
    if (images == nullptr) return nullptr;
    return m_icons.get(icon, *images, size);
}

void WindowMirror::showIcon(const Window& window, HWND hwnd) {
    if (window.isTopLevel()) {
        const IconHandle small = window.smallIcon != 0 ? window.smallIcon : window.bigIcon;
        SendMessageW(
            hwnd, WM_SETICON, ICON_BIG,
            reinterpret_cast<LPARAM>(iconFor(window.bigIcon, GetSystemMetrics(SM_CXICON))));
        SendMessageW(hwnd, WM_SETICON, ICON_SMALL,
                     reinterpret_cast<LPARAM>(iconFor(small, GetSystemMetrics(SM_CXSMICON))));
    } else if (window.isIconStatic()) {
        SendMessageW(hwnd, STM_SETICON,
                     reinterpret_cast<WPARAM>(iconFor(window.staticIcon, window.rect.width())), 0);
    }
}

void WindowMirror::showCheck(WindowHandle control, int check) {
    if (HWND hwnd = find(control)) {
        SendMessageW(hwnd, BM_SETCHECK, check != 0 ? BST_CHECKED : BST_UNCHECKED, 0);
    }
}

void WindowMirror::applyFocus(WindowHandle handle) {
    const Window* window = m_core.system != nullptr ? m_core.system->find(handle) : nullptr;
    HWND hwnd = find(handle);
    if (window == nullptr || hwnd == nullptr || GetActiveWindow() != hwnd) return;
    HWND target = window->focus != 0 ? find(window->focus) : nullptr;
    SetFocus(target != nullptr ? target : hwnd);
}

void WindowMirror::placeFirstTime(WindowHandle handle, HWND hwnd) {
    if (!m_placed.insert(handle).second) return;
    RECT area{};
    HWND owner = GetWindow(hwnd, GW_OWNER);
    if (owner != nullptr && IsWindowVisible(owner) != FALSE && IsIconic(owner) == FALSE) {
        GetWindowRect(owner, &area);
    } else {
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        GetMonitorInfoW(
            MonitorFromWindow(owner != nullptr ? owner : hwnd, MONITOR_DEFAULTTOPRIMARY), &monitor);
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

void WindowMirror::showTopLevel(const Window& window, HWND hwnd) {
    placeFirstTime(window.handle, hwnd);
    ++m_applying;
    ShowWindow(hwnd, window.minimised ? SW_SHOWMINIMIZED : SW_SHOW);
    --m_applying;
    if (!window.minimised) SetForegroundWindow(hwnd);
    reportPosition(window.handle, hwnd);
}

void WindowMirror::reportPosition(WindowHandle handle, HWND hwnd) {
    if (m_core.system == nullptr || IsIconic(hwnd) != FALSE) return;
    const POINT origin = clientOrigin(hwnd);
    m_core.system->clientMoved(handle, origin.x, origin.y);
}

void WindowMirror::created(const Window& window) {
    // A handle a core had before may come again: its frames and placement start afresh.
    forget(window.handle);
    HWND hwnd = nullptr;
    if (window.isTopLevel()) {
        const DWORD style = topLevelStyle(window);
        const DWORD ex = topLevelExStyle(window);
        const RECT frame = frameAround(window.rect, style, ex);
        hwnd = CreateWindowExW(ex, m_windowClass, toWide(window.text).c_str(), style, frame.left,
                               frame.top, frame.right - frame.left, frame.bottom - frame.top,
                               find(window.owner), nullptr, m_instance, nullptr);
        if (hwnd == nullptr) return;
        remember(window.handle, hwnd);
        showIcon(window, hwnd);
        if (window.visible) showTopLevel(window, hwnd);
        return;
    }
    HWND parent = find(window.parent);
    if (parent == nullptr) return;
    const wchar_t* windowClass = nullptr;
    if (window.kind == WindowKind::Button) {
        windowClass = L"BUTTON";
    } else if (window.kind == WindowKind::Static) {
        windowClass = L"STATIC";
    } else {
        return;
    }
    // The id as an int, -1 too, as GetDlgCtrlID reads it off a dialog's control.
    hwnd = CreateWindowExW(
        0, windowClass, window.isIconStatic() ? L"" : toWide(window.text).c_str(),
        controlStyle(window), window.rect.left, window.rect.top, window.rect.width(),
        window.rect.height(), parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(window.id)),
        m_instance, nullptr);
    if (hwnd == nullptr) return;
    remember(window.handle, hwnd);
    SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(fontFor(window.font)), FALSE);
    if (window.isCheckBox()) showCheck(window.handle, window.check);
    showIcon(window, hwnd);
}

void WindowMirror::changed(const Window& window, Change change) {
    HWND hwnd = find(window.handle);
    if (hwnd == nullptr) return;
    switch (change) {
        case Change::Text:
            if (!window.isIconStatic()) SetWindowTextW(hwnd, toWide(window.text).c_str());
            break;
        case Change::Check:
            m_frames.changed(window.handle, window.check);
            break;
        case Change::Enabled:
            // A top-level is disabled natively too (another window's modal run), so that the
            // desktop neither activates nor moves it; its controls keep their look, since a
            // disabled parent does not grey them.
            EnableWindow(hwnd, window.enabled ? TRUE : FALSE);
            break;
        case Change::Visible:
            if (!window.isTopLevel()) {
                ShowWindow(hwnd, window.visible ? SW_SHOWNA : SW_HIDE);
            } else if (window.visible) {
                showTopLevel(window, hwnd);
            } else {
                ShowWindow(hwnd, SW_HIDE);
            }
            break;
        case Change::Minimised:
            if (window.isTopLevel() && window.visible &&
                (IsIconic(hwnd) != FALSE) != window.minimised) {
                ++m_applying;
                ShowWindow(hwnd, window.minimised ? SW_MINIMIZE : SW_RESTORE);
                --m_applying;
            }
            break;
        case Change::Icon:
            showIcon(window, hwnd);
            break;
        case Change::Focus:
            applyFocus(window.handle);
            break;
        case Change::Position:
            if (window.isTopLevel()) {
                moveClientTo(hwnd, window.rect);
            } else {
                SetWindowPos(hwnd, nullptr, window.rect.left, window.rect.top, window.rect.width(),
                             window.rect.height(), SWP_NOZORDER | SWP_NOACTIVATE);
            }
            break;
    }
}

void WindowMirror::destroyed(const Window& window) {
    HWND hwnd = find(window.handle);
    forget(window.handle);
    if (hwnd != nullptr && IsWindow(hwnd) != FALSE) destroyNative(hwnd);
}

}  // namespace winsys::win32
