// SPDX-License-Identifier: MIT
// What the window system knows of one window or control, as presenters and tests read it.
//
// Names no style or message constant, so that a presenter may include it before or after a
// platform header that makes macros of those names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "winsys/types.h"

namespace winsys {

enum class WindowKind { TopLevel, Dialog, Button, Static };

struct MenuItem {
    std::uint32_t flags = 0;  // MF_STRING or MF_SEPARATOR
    std::uint32_t id = 0;
    std::string text;  // UTF-8; "&" marks the mnemonic, "\t" starts the shortcut text
    bool operator==(const MenuItem&) const = default;
};

struct Font {
    std::string face;
    int pointSize = 8;
    int weight = 0;
    bool italic = false;
};

struct Window {
    WindowHandle handle = 0;
    WindowHandle parent = 0;  // controls: their dialog; top-level windows: none
    WindowHandle owner = 0;   // top-level windows: the window they belong to, if any
    WindowKind kind = WindowKind::TopLevel;
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    int id = 0;  // controls: the control id; -1 for none
    std::string text;
    // Top-level windows: the screen position and size of the client area.
    // Controls: the rectangle in the parent's client coordinates.
    Rect rect;
    Font font;
    bool enabled = true;
    bool visible = false;
    bool minimised = false;
    bool needsPaint = false;
    int check = 0;  // check boxes: 0 cleared, 1 checked
    IconHandle bigIcon = 0;
    IconHandle smallIcon = 0;
    IconHandle staticIcon = 0;  // SS_ICON statics: the icon they show
    WindowHandle focus = 0;     // top-level windows: the control that has the keyboard focus
    MenuHandle systemMenu = 0;  // top-level windows with WS_SYSMENU
    std::vector<WindowHandle> children;  // controls in creation (tab) order
    WindowProcedure* procedure = nullptr;

    bool isTopLevel() const { return kind == WindowKind::TopLevel || kind == WindowKind::Dialog; }

    // What kind of control this is, read from its class and style: the one reading that the
    // core's handling and every presenter share.
    bool isCheckBox() const;
    bool isAutoCheckBox() const;
    bool isPushButton() const;
    bool isDefaultPushButton() const;
    bool isIconStatic() const;
};

// One image of an icon, in ARGB pixels, rows top-down.
struct IconBitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;
};

}  // namespace winsys
