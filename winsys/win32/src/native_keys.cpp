// SPDX-License-Identifier: MIT
// Which of the message loop's key messages are the core's, read with the keyboard's state.
#include "native_keys.h"

#include <windows.h>

namespace winsys::win32 {
namespace {

// The keys the core takes only without Shift (Tab takes it too, as Shift+Tab).
struct PlainKey {
    std::uintptr_t virtualKey;
    Key key;
};
constexpr PlainKey kPlainKeys[] = {
    {VK_RETURN, Key::Enter}, {VK_ESCAPE, Key::Escape}, {VK_SPACE, Key::Space}, {VK_LEFT, Key::Left},
    {VK_RIGHT, Key::Right},  {VK_UP, Key::Up},         {VK_DOWN, Key::Down},   {VK_APPS, Key::Menu},
};

const PlainKey* plainKeyOf(std::uintptr_t virtualKey) {
    for (const PlainKey& plain : kPlainKeys) {
        if (plain.virtualKey == virtualKey) return &plain;
    }
    return nullptr;
}

}  // namespace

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
    if (virtualKey == VK_TAB) return shift ? Key::BackTab : Key::Tab;
    const PlainKey* plain = shift ? nullptr : plainKeyOf(virtualKey);
    if (plain == nullptr) return std::nullopt;
    return plain->key;
}

// The release of a key whose press the core may have taken: the window must not see it either
// (a button clicks itself on Space's release, F10's release opens menu mode, the Menu key's
// release asks for a context menu).
bool isCoreKeyRelease(std::uint32_t message, std::uintptr_t virtualKey) {
    if (message == WM_SYSKEYUP) return virtualKey == VK_F10;
    if (message != WM_KEYUP) return false;
    return virtualKey == VK_TAB || plainKeyOf(virtualKey) != nullptr;
}

}  // namespace winsys::win32
