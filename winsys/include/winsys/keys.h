// SPDX-License-Identifier: MIT
// The keys the window-system core gives a meaning to.
#pragma once

namespace winsys {

// A presenter reports these keys and no others; every other key means nothing to the core.
enum class Key {
    Enter,
    Escape,
    Space,
    Tab,
    BackTab,
    Left,
    Right,
    Up,
    Down,
    AltF4,  // the close command
    Menu,   // the system menu, as does Shift+F10
    ShiftF10,
};

}  // namespace winsys
