// SPDX-License-Identifier: MIT
// The native window styles of the core's windows and controls.
#include "native_styles.h"

#include <windows.h>

namespace winsys::win32 {
namespace {

// What the presenter sets from the core's state, whatever a template says.
constexpr DWORD kStateBits = WS_VISIBLE | WS_DISABLED | WS_MINIMIZE | WS_MAXIMIZE;

DWORD stateBits(const Window& window) {
    return (window.visible ? WS_VISIBLE : 0) | (window.enabled ? 0 : WS_DISABLED);
}

DWORD buttonType(DWORD style) {
    // The core toggles and notifies: no native button changes its own state.
    switch (style & BS_TYPEMASK) {
        case BS_AUTOCHECKBOX:
            return BS_CHECKBOX;
        case BS_AUTORADIOBUTTON:
            return BS_RADIOBUTTON;
        case BS_AUTO3STATE:
            return BS_3STATE;
        default:
            return style & BS_TYPEMASK;
    }
}

DWORD staticType(const Window& control) {
    if (control.isIconStatic()) return SS_ICON;
    // The core shows every other static as text, aligned as the template says.
    const DWORD type = control.style & SS_TYPEMASK;
    return type == SS_CENTER || type == SS_RIGHT ? type : SS_LEFT;
}

}  // namespace

std::uint32_t controlStyle(const Window& control) {
    const bool button = control.kind == WindowKind::Button;
    const DWORD typeMask = button ? BS_TYPEMASK : SS_TYPEMASK;
    const DWORD type = button ? buttonType(control.style) : staticType(control);
    return (control.style & ~(typeMask | kStateBits)) | WS_CHILD | type | stateBits(control);
}

std::uint32_t topLevelStyle(const Window& window) {
    // A sizing frame would let the window be sized, which the core does not follow; WS_CHILD has
    // no parent to go in.
    return (window.style & ~(kStateBits | WS_THICKFRAME | WS_CHILD)) |
           (window.enabled ? 0 : WS_DISABLED);
}

std::uint32_t topLevelExStyle(const Window& window) {
    DWORD ex = window.exStyle;
    if ((window.style & DS_MODALFRAME) != 0) ex |= WS_EX_DLGMODALFRAME;
    return ex;
}

}  // namespace winsys::win32
