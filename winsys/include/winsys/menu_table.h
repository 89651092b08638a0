// SPDX-License-Identifier: MIT
// The menus of the core's windows: each a list of items behind a handle.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "winsys/types.h"
#include "winsys/window.h"

namespace winsys {

class MenuTable {
  public:
    // The system's own items of a window of this style, in the order the system menu shows them.
    static std::vector<MenuItem> systemItems(std::uint32_t style);

    // A new system menu for a window of this style, holding the system's own items.
    MenuHandle createSystemMenu(std::uint32_t style);
    // Back to the system's own items: whatever was appended goes.
    void revertSystemMenu(MenuHandle menu, std::uint32_t style);
    // A separator takes no id and no text. False when there is no such menu.
    bool append(MenuHandle menu, std::uint32_t flags, std::uint32_t id, std::string text);
    // No items for a menu that does not exist.
    const std::vector<MenuItem>& items(MenuHandle menu) const;
    void destroy(MenuHandle menu);

  private:
    std::unordered_map<MenuHandle, std::vector<MenuItem>> m_menus;
    MenuHandle m_nextHandle = 1;
};

}  // namespace winsys
