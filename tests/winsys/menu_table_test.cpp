// SPDX-License-Identifier: MIT
// The menu table alone: the system's own items for each style, appended items, revert, removal.
#include <gtest/gtest.h>

#include "winsys/menu_table.h"
#include "winsys/messages.h"
#include "winsys/styles.h"

using winsys::MenuItem;
using winsys::MenuTable;

namespace {
constexpr std::uint32_t kSeparator = 0;  // stands for a separator in the tables below

std::vector<std::uint32_t> idsOf(const std::vector<MenuItem>& items) {
    std::vector<std::uint32_t> ids;
    for (const MenuItem& item : items) {
        ids.push_back((item.flags & winsys::MF_SEPARATOR) != 0 ? kSeparator : item.id);
    }
    return ids;
}
}  // namespace

TEST(MenuTable, TheSystemItemsFollowTheWindowsBoxesAndFrame) {
    using namespace winsys;
    struct Case {
        std::uint32_t style;
        std::vector<std::uint32_t> ids;
    };
    const Case cases[] = {
        {winsys::WS_SYSMENU, {SC_MOVE, SC_CLOSE}},  // a fixed dialog: no separator for Move alone
        {winsys::WS_SYSMENU | winsys::WS_MINIMIZEBOX,
         {SC_RESTORE, SC_MOVE, SC_MINIMIZE, kSeparator, SC_CLOSE}},
        {winsys::WS_SYSMENU | winsys::WS_MAXIMIZEBOX | winsys::WS_THICKFRAME,
         {SC_RESTORE, SC_MOVE, SC_SIZE, SC_MAXIMIZE, kSeparator, SC_CLOSE}},
        {winsys::WS_SYSMENU | winsys::WS_THICKFRAME, {SC_MOVE, SC_SIZE, kSeparator, SC_CLOSE}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(idsOf(MenuTable::systemItems(c.style)), c.ids) << std::hex << c.style;
    }
    EXPECT_EQ(MenuTable::systemItems(winsys::WS_SYSMENU),
              (std::vector<MenuItem>{{MF_STRING, SC_MOVE, "&Move"},
                                     {MF_STRING, SC_CLOSE, "&Close\tAlt+F4"}}));
}

TEST(MenuTable, AppendedItemsFollowTheSystemItemsUntilTheMenuIsReverted) {
    MenuTable menus;
    const winsys::MenuHandle menu = menus.createSystemMenu(winsys::WS_SYSMENU);
    const winsys::MenuHandle other = menus.createSystemMenu(winsys::WS_SYSMENU);
    EXPECT_NE(menu, 0u);
    EXPECT_NE(menu, other);
    EXPECT_TRUE(menus.append(menu, winsys::MF_SEPARATOR, 99, "ignored"));
    EXPECT_TRUE(menus.append(menu, winsys::MF_STRING, 0x10, "&About quorin..."));
    EXPECT_EQ(idsOf(menus.items(menu)),
              (std::vector<std::uint32_t>{winsys::SC_MOVE, winsys::SC_CLOSE, kSeparator, 0x10}));
    EXPECT_EQ(menus.items(menu)[2], (MenuItem{winsys::MF_SEPARATOR, 0, ""}));
    EXPECT_EQ(menus.items(menu)[3].text, "&About quorin...");
    EXPECT_EQ(menus.items(other),
              MenuTable::systemItems(winsys::WS_SYSMENU));  // the other is untouched

    menus.revertSystemMenu(menu, winsys::WS_SYSMENU);
    EXPECT_EQ(menus.items(menu), MenuTable::systemItems(winsys::WS_SYSMENU));
}

TEST(MenuTable, AMenuThatIsGoneOrNeverWasHasNoItemsAndTakesNone) {
    MenuTable menus;
    const winsys::MenuHandle menu = menus.createSystemMenu(winsys::WS_SYSMENU);
    menus.destroy(menu);
    for (const winsys::MenuHandle gone : {menu, winsys::MenuHandle{0}, winsys::MenuHandle{42}}) {
        EXPECT_TRUE(menus.items(gone).empty()) << gone;
        EXPECT_FALSE(menus.append(gone, winsys::MF_STRING, 1, "x")) << gone;
        menus.revertSystemMenu(gone, winsys::WS_SYSMENU);  // makes no menu
        EXPECT_TRUE(menus.items(gone).empty()) << gone;
    }
}
