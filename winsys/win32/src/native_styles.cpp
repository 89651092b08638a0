// SPDX-License-Identifier: MIT
// The native window styles of the core's windows and controls.
#include "native_styles.h"

#include <windows.h>

namespace winsys::win32 {

std::uint32_t buttonStyle(const Window& control) {
    const DWORD type = control.style & BS_TYPEMASK;
    // The core toggles and notifies: no native button changes its own state.
    switch (type) {
        case BS_AUTOCHECKBOX:
            return BS_CHECKBOX;
        case BS_AUTORADIOBUTTON:
            return BS_RADIOBUTTON;
        case BS_AUTO3STATE:
            return BS_3STATE;
        default:
            return type;
    }
}

std::uint32_t staticStyle(const Window& control) {
    if (control.isIconStatic()) return SS_ICON;
    DWORD type = control.style & SS_TYPEMASK;
    if (type != SS_CENTER && type != SS_RIGHT) type = SS_LEFT;
    return type | (control.style & SS_NOPREFIX);
}

std::uint32_t topLevelStyle(std::uint32_t style) {
    const DWORD kept = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX |
                       WS_BORDER | WS_DLGFRAME;
    return (style & kept) | WS_CLIPCHILDREN;
}

std::uint32_t topLevelExStyle(const Window& window) {
    DWORD ex = window.exStyle & WS_EX_APPWINDOW;
    if ((window.style & DS_MODALFRAME) != 0) ex |= WS_EX_DLGMODALFRAME;
    return ex;
}

}  // namespace winsys::win32
