// SPDX-License-Identifier: MIT
// The menus' items, and the items the system puts in a window's system menu.
#include "winsys/menu_table.h"

#include "winsys/messages.h"
#include "winsys/styles.h"

namespace winsys {
namespace {
// Gives items() something that outlives the call to refer to when the menu is unknown.
const std::vector<MenuItem> kNoItems;
}  // namespace

// Either box brings Restore, while Minimize and Maximize each need their own. With WS_MINIMIZEBOX
// alone the menu is Restore, Move, Minimize, a separator and Close.
std::vector<MenuItem> MenuTable::systemItems(std::uint32_t style) {
    const bool minimiseBox = (style & WS_MINIMIZEBOX) != 0;
    const bool maximiseBox = (style & WS_MAXIMIZEBOX) != 0;
    const bool sizable = (style & WS_THICKFRAME) != 0;
    std::vector<MenuItem> items;
    if (minimiseBox || maximiseBox) items.push_back({MF_STRING, SC_RESTORE, "&Restore"});
    items.push_back({MF_STRING, SC_MOVE, "&Move"});
    if (sizable) items.push_back({MF_STRING, SC_SIZE, "&Size"});
    if (minimiseBox) items.push_back({MF_STRING, SC_MINIMIZE, "Mi&nimize"});
    if (maximiseBox) items.push_back({MF_STRING, SC_MAXIMIZE, "Ma&ximize"});
    // Close stands apart from the rest, when there is a rest.
    if (items.size() > 1) items.push_back({MF_SEPARATOR, 0, ""});
    items.push_back({MF_STRING, SC_CLOSE, "&Close\tAlt+F4"});
    return items;
}

MenuHandle MenuTable::createSystemMenu(std::uint32_t style) {
    const MenuHandle menu = m_nextHandle++;
    m_menus.emplace(menu, systemItems(style));
    return menu;
}

// Replaces the items under the same handle, so handles already given out stay valid and appended
// items are lost. An unknown menu is left alone.
void MenuTable::revertSystemMenu(MenuHandle menu, std::uint32_t style) {
    if (const auto it = m_menus.find(menu); it != m_menus.end()) it->second = systemItems(style);
}

// The separator flag wins over everything else passed: id, text and other flags are then dropped.
bool MenuTable::append(MenuHandle menu, std::uint32_t flags, std::uint32_t id, std::string text) {
    const auto it = m_menus.find(menu);
    if (it == m_menus.end()) return false;
    if ((flags & MF_SEPARATOR) != 0) {
        it->second.push_back({MF_SEPARATOR, 0, ""});
    } else {
        it->second.push_back({flags, id, std::move(text)});
    }
    return true;
}

// The reference is to the table's own list, so a later append, revert or destroy affects what the
// caller holds.
const std::vector<MenuItem>& MenuTable::items(MenuHandle menu) const {
    const auto it = m_menus.find(menu);
    return it == m_menus.end() ? kNoItems : it->second;
}

void MenuTable::destroy(MenuHandle menu) { m_menus.erase(menu); }

}  // namespace winsys
