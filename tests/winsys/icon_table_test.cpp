// SPDX-License-Identifier: MIT
// The icon table alone: icons and their images, and the one icon a resource.
#include <gtest/gtest.h>

#include "winsys/icon_table.h"

using winsys::IconBitmap;
using winsys::IconTable;

namespace {
std::vector<IconBitmap> oneImage(std::uint32_t pixel) { return {{1, 1, {pixel}}}; }
}  // namespace

TEST(IconTable, EachIconKeepsItsOwnImages) {
    IconTable icons;
    const winsys::IconHandle red = icons.create(oneImage(0xFFFF0000));
    const winsys::IconHandle blue = icons.create(oneImage(0xFF0000FF));
    EXPECT_NE(red, 0u);
    EXPECT_NE(red, blue);
    ASSERT_NE(icons.images(red), nullptr);
    ASSERT_NE(icons.images(blue), nullptr);
    EXPECT_EQ(icons.images(red)->front().argb, std::vector<std::uint32_t>{0xFFFF0000});
    EXPECT_EQ(icons.images(blue)->front().argb, std::vector<std::uint32_t>{0xFF0000FF});
    EXPECT_EQ(icons.images(0), nullptr);
    EXPECT_EQ(icons.images(blue + 1), nullptr);
}

TEST(IconTable, AResourcesIconIsLoadedOnceAndAFailedLoadIsTriedAgain) {
    IconTable icons;
    int loads = 0;
    auto load = [&] {
        ++loads;
        return oneImage(0xFF00FF00);
    };
    const winsys::IconHandle first = icons.shared(128, load);
    EXPECT_NE(first, 0u);
    EXPECT_EQ(icons.shared(128, load), first);
    EXPECT_EQ(loads, 1);
    EXPECT_NE(icons.shared(129, load), first);  // another resource, another icon
    EXPECT_EQ(loads, 2);

    int emptyLoads = 0;
    auto nothing = [&] {
        ++emptyLoads;
        return std::vector<IconBitmap>{};
    };
    EXPECT_EQ(icons.shared(130, nothing), 0u);
    EXPECT_EQ(icons.shared(130, load), icons.shared(130, load));  // not cached as "none"
    EXPECT_NE(icons.shared(130, load), 0u);
    EXPECT_EQ(emptyLoads, 1);
}
