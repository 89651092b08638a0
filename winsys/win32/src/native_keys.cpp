// SPDX-License-Identifier: MIT
// Which of the message loop's key messages are the core's, read with the keyboard's state.
//
// The core's headers come first: <windows.h> makes macros of names they declare as constants.
#include "native_keys.h"

#include <windows.h>

namespace winsys::win32 {

// The core's key for a key press the message loop sees; none for a key the core gives no
// meaning. Alt+F4 is left to the window, which turns it into SC_CLOSE as the close box does.
std::optional<Key> coreKeyOf(std::uint32_t message, std::uintptr_t virtualKey) {
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool control = GetKeyState(VK_CONTROL) < 0;
    if (message == WM_SYSKEYDOWN) {
        // F10 comes as a system key even without Alt.
        if (virtualKey == VK_F10 && shift && !control && GetKeyState(VK_MENU) >= 0) {
            return Key::ShiftF10;
        }
        return std::nullopt;
    }
    if (message != WM_KEYDOWN || control) return std::nullopt;
    switch (virtualKey) {
        case VK_TAB:
            return shift ? Key::BackTab : Key::Tab;
        case VK_RETURN:
            if (!shift) return Key::Enter;
            break;
        case VK_ESCAPE:
            if (!shift) return Key::Escape;
            break;
        case VK_SPACE:
            if (!shift) return Key::Space;
            break;
        case VK_LEFT:
            if (!shift) return Key::Left;
            break;
        case VK_RIGHT:
            if (!shift) return Key::Right;
            break;
        case VK_UP:
            if (!shift) return Key::Up;
            break;
        case VK_DOWN:
            if (!shift) return Key::Down;
            break;
        case VK_APPS:
            if (!shift) return Key::Menu;
            break;
        default:
            break;
    }
    return std::nullopt;
}

// The release of a key whose press the core may have taken: the window must not see it either
// (a button clicks itself on Space's release, F10's release opens menu mode, the Menu key's
// release asks for a context menu).
bool isCoreKeyRelease(std::uint32_t message, std::uintptr_t virtualKey) {
    if (message == WM_SYSKEYUP) return virtualKey == VK_F10;
    if (message != WM_KEYUP) return false;
    switch (virtualKey) {
        case VK_TAB:
        case VK_RETURN:
        case VK_ESCAPE:
        case VK_SPACE:
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
        case VK_APPS:
            return true;
        default:
            return false;
    }
}

}  // namespace winsys::win32
