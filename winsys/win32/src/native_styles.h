// SPDX-License-Identifier: MIT
// The native window styles of the core's windows and controls: the template's, but for the bits
// the presenter applies itself.
#pragma once

#include <cstdint>

#include "winsys/window.h"

namespace winsys::win32 {

// A control's native style: its template's (WS_TABSTOP and WS_GROUP too), WS_CHILD, and its
// visible and enabled state as the core holds them. A button of an automatic type is made of
// the plain type, since only the core toggles.
std::uint32_t controlStyle(const Window& control);
// A top-level window's native style: its template's (the dialog frame's DS_ bits too), and its
// disabled state, never a sizing frame or the visible and minimised bits, which the presenter
// applies itself.
std::uint32_t topLevelStyle(const Window& window);
// A top-level window's native extended style: its template's, with the modal frame's edge that
// DS_MODALFRAME asks for.
std::uint32_t topLevelExStyle(const Window& window);

}  // namespace winsys::win32
