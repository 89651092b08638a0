// SPDX-License-Identifier: MIT
// Native menus filled from the core's menu items.
#include "native_menus.h"

#include <windows.h>

#include "text_conversion.h"

namespace winsys::win32 {

void fillMenu(HMENU__* menu, const std::vector<MenuItem>& items) {
    while (GetMenuItemCount(menu) > 0) DeleteMenu(menu, 0, MF_BYPOSITION);
    for (const MenuItem& item : items) {
        if ((item.flags & MF_SEPARATOR) != 0) {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        } else {
            AppendMenuW(menu, MF_STRING, item.id, toWide(item.text).c_str());
        }
    }
}

}  // namespace winsys::win32
