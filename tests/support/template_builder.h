// SPDX-License-Identifier: MIT
// Small in-memory dialog templates for tests of the window system and the framework.
#pragma once

#include <string>

#include "resources/dialog_template.h"
#include "winsys/messages.h"
#include "winsys/styles.h"

namespace testing_support {

inline resources::NameOrOrdinal ordinal(std::uint16_t value) { return {value, {}}; }
inline resources::NameOrOrdinal named(const std::u16string& name) { return {std::nullopt, name}; }

inline resources::DialogItem item(resources::NameOrOrdinal windowClass, int id, std::u16string text,
                                  std::uint32_t style, std::int16_t x, std::int16_t y,
                                  std::int16_t cx, std::int16_t cy) {
    resources::DialogItem result;
    result.windowClass = std::move(windowClass);
    result.id = id;
    result.title = named(text);
    result.style = style;
    result.x = x;
    result.y = y;
    result.cx = cx;
    result.cy = cy;
    return result;
}

inline resources::DialogItem button(int id, std::u16string text, std::uint32_t type, std::int16_t x,
                                    std::int16_t y, std::int16_t cx = 50, std::int16_t cy = 14) {
    return item(ordinal(resources::kButtonClassAtom), id, std::move(text),
                winsys::WS_CHILD | winsys::WS_VISIBLE | winsys::WS_TABSTOP | type, x, y, cx, cy);
}

// A fixed-size captioned dialog: "Close" (IDOK, default), two auto check boxes 10 and 11.
inline resources::DialogTemplate smallDialog(std::u16string caption = u"small") {
    resources::DialogTemplate result;
    result.style = winsys::WS_POPUP | winsys::WS_VISIBLE | winsys::WS_CAPTION | winsys::WS_SYSMENU |
                   winsys::DS_MODALFRAME | resources::kSetFontStyle;
    result.cx = 100;
    result.cy = 60;
    result.title = std::move(caption);
    result.font = resources::DialogFont{8, 0, false, 1, u"MS Sans Serif"};
    result.items = {
        button(winsys::IDOK, u"Close", winsys::BS_DEFPUSHBUTTON, 40, 7),
        button(10, u"Ten", winsys::BS_AUTOCHECKBOX, 7, 7, 30, 8),
        button(11, u"Eleven", winsys::BS_AUTOCHECKBOX, 7, 17, 30, 8),
        item(ordinal(resources::kStaticClassAtom), -1, u"label",
             winsys::WS_CHILD | winsys::WS_VISIBLE, 7, 30, 30, 8),
    };
    return result;
}

}  // namespace testing_support
