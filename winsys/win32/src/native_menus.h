// SPDX-License-Identifier: MIT
// Native menus filled from the core's menu items.
#pragma once

#include <vector>

#include "winsys/window.h"

struct HMENU__;

namespace winsys::win32 {

// Replaces every item of `menu` with `items`, separators included.
void fillMenu(HMENU__* menu, const std::vector<MenuItem>& items);

}  // namespace winsys::win32
