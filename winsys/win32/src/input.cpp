// SPDX-License-Identifier: MIT
// Keys and presses of the message loop to the core's input, and the top-level windows' messages
// (commands, system commands, the system menu, close, activation, size and move) to the core.
#include "input.h"

#include <cstdint>
#include <optional>

#include "native_keys.h"
#include "native_menus.h"

namespace winsys::win32 {

// A message the core takes before any window sees it; true when it is not to be dispatched.
bool NativeInput::takenByCore(const MSG& message) {
    // Only key messages and button presses can be the core's: the rest (paints, the mouse's
    // moves) are dispatched without looking up their top-level window.
    const UINT type = message.message;
    const bool input = (type >= WM_KEYDOWN && type <= WM_SYSKEYUP) ||
                       (type >= WM_LBUTTONDOWN && type <= WM_MBUTTONUP);
    if (!input || m_core.system == nullptr || message.hwnd == nullptr) return false;
    const WindowHandle handle = m_mirror.handleOf(GetAncestor(message.hwnd, GA_ROOT));
    if (handle == 0) return false;
    WindowSystem& system = *m_core.system;
    switch (message.message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            if (const std::optional<Key> key = coreKeyOf(message.message, message.wParam)) {
                system.pressKey(handle, *key);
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
            system.contextClick(handle, Point{at.x, at.y});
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
            return !system.acceptsInput(handle);
        default:
            return false;
    }
}

LRESULT NativeInput::topLevelMessage(HWND hwnd, WindowHandle handle, UINT message, WPARAM wParam,
                                     LPARAM lParam) {
    WindowSystem& system = *m_core.system;
    switch (message) {
        case WM_COMMAND:
            if (HIWORD(wParam) == BN_CLICKED && lParam != 0) {
                const WindowHandle control = m_mirror.handleOf(reinterpret_cast<HWND>(lParam));
                if (control != 0) system.click(control);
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
                system.closeBox(handle);
            } else if (command == SC_MINIMIZE) {
                system.requestMinimise(handle);
            } else if (command == SC_RESTORE) {
                system.requestRestore(handle);
            } else {
                system.chooseSystemMenuItem(handle, static_cast<std::uint32_t>(wParam));
            }
            return 0;
        }
        case WM_INITMENUPOPUP:
            // The window's own system menu shows the core's items, as they are now.
            if (HIWORD(lParam) != 0) {
                const MenuHandle menu = system.systemMenu(handle, false);
                if (menu != 0) fillMenu(reinterpret_cast<HMENU>(wParam), system.menuItems(menu));
                return 0;
            }
            break;
        case WM_CLOSE:
            // A request: the core decides, and destroys the window itself.
            system.closeBox(handle);
            return 0;
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE) m_mirror.applyFocus(handle);
            return 0;
        case WM_ENTERSIZEMOVE:
        case WM_ENTERMENULOOP:
            m_nativeLoop.enter(hwnd);
            break;
        case WM_EXITSIZEMOVE:
        case WM_EXITMENULOOP:
            m_nativeLoop.leave();
            break;
        case WM_TIMER:
            if (m_nativeLoop.isOurs(hwnd, wParam)) {
                m_tickInNativeLoop();
                return 0;
            }
            break;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            BeginPaint(hwnd, &paint);
            EndPaint(hwnd, &paint);
            // The core paints its own way, minimised too.
            system.exposed(handle);
            return 0;
        }
        case WM_SIZE:
            if (!m_mirror.applyingState() &&
                (wParam == SIZE_MINIMIZED || wParam == SIZE_RESTORED)) {
                const bool minimised = wParam == SIZE_MINIMIZED;
                if (minimised != system.isMinimised(handle)) {
                    if (minimised) {
                        system.requestMinimise(handle);
                    } else {
                        system.requestRestore(handle);
                    }
                }
            }
            return 0;
        case WM_MOVE:
            m_mirror.reportPosition(handle, hwnd);
            return 0;
        case WM_QUERYDRAGICON:
            if (const Window* window = system.find(handle)) {
                return reinterpret_cast<LRESULT>(
                    m_mirror.iconFor(window->bigIcon, GetSystemMetrics(SM_CXICON)));
            }
            return 0;
        case WM_DESTROY:
            if (!m_mirror.destroyingOwn()) {
                // Not ours: the core closes the window, as by its close box.
                m_mirror.forget(handle);
                system.takenAway(handle);
            }
            return 0;
        default:
            break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace winsys::win32
