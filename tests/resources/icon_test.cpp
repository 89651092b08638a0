// SPDX-License-Identifier: MIT
// Icons: quorin's icon group and its two images as compiled, the pixel order of the decoder,
// and refusal of truncated or malformed groups and images.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>

#include "byte_builder.h"
#include "compiled_res.h"
#include "icon_maker/pixel_art.h"
#include "resource.h"
#include "resources/icon.h"

namespace {

using resources::decodeIconGroup;
using resources::decodeIconImage;
using resources::IconImage;
using resources::ResourceType;
using resources_test::accepted;
using resources_test::Bytes;
using resources_test::compiledRes;
using resources_test::compiledResource;

// The standard 16-colour VGA palette, as 0xRRGGBB.
const std::vector<std::uint32_t> kVga = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};
constexpr std::uint32_t kBlack = 0x000000, kNavy = 0x000080, kGrey = 0x808080, kBlue = 0x0000FF,
                        kCyan = 0x00FFFF, kWhite = 0xFFFFFF;

std::vector<IconImage> compiledIcon() {
    return accepted(resources::loadIconGroup(compiledRes(), IDI_APP));
}

TEST(IconTest, CompiledGroupListsAThirtyTwoAndASixteenPixelFourBitImage) {
    const auto group =
        accepted(decodeIconGroup(compiledResource(ResourceType::GroupIcon, IDI_APP)));
    ASSERT_EQ(group.size(), 2u);
    const int sides[] = {32, 16};
    for (std::size_t i = 0; i < group.size(); ++i) {
        SCOPED_TRACE("image " + std::to_string(i + 1));
        EXPECT_EQ(group[i].width, sides[i]);
        EXPECT_EQ(group[i].height, sides[i]);
        EXPECT_EQ(group[i].colourCount, 16);
        EXPECT_EQ(group[i].planes, 1);
        EXPECT_EQ(group[i].bitCount, 4);
        EXPECT_EQ(group[i].bytes, compiledResource(ResourceType::Icon, group[i].iconId).size());
    }
}

TEST(IconTest, CompiledImagesAreOpaqueVgaPicturesInTheirColours) {
    const std::vector<IconImage> images = compiledIcon();
    ASSERT_EQ(images.size(), 2u);
    const struct {
        int side;
        std::set<std::uint32_t> colours;
    } expected[] = {
        {32, {kBlack, kNavy, kGrey, kBlue, kCyan, kWhite}},
        {16, {kBlack, kNavy, kBlue, kCyan, kWhite}},
    };
    for (std::size_t i = 0; i < images.size(); ++i) {
        SCOPED_TRACE("image " + std::to_string(i + 1));
        const IconImage& image = images[i];
        EXPECT_EQ(image.width, expected[i].side);
        EXPECT_EQ(image.height, expected[i].side);
        EXPECT_EQ(image.bitCount, 4);
        EXPECT_EQ(image.palette, kVga);
        EXPECT_EQ(std::count(image.transparent.begin(), image.transparent.end(), true), 0);

        std::set<std::uint32_t> used;
        for (const std::uint32_t argb : resources::toArgb(image)) {
            EXPECT_EQ(argb >> 24, 0xFFu) << "every pixel opaque";
            used.insert(argb & 0xFFFFFF);
        }
        EXPECT_EQ(used, expected[i].colours);
    }
}

// Drawn pixels survive icon-maker, llvm-rc and the decoder with their rows the right way up.
TEST(IconTest, CompiledImagesShowTheirTextPicturesTopRowFirst) {
    const std::vector<IconImage> images = compiledIcon();
    ASSERT_EQ(images.size(), 2u);
    const char* pictures[] = {QUORIN_ICON32_TXT, QUORIN_ICON16_TXT};
    for (std::size_t i = 0; i < images.size(); ++i) {
        std::ifstream in(pictures[i]);
        ASSERT_TRUE(in) << pictures[i];
        const icon_maker::PixelArt art = icon_maker::parsePixelArt(in, pictures[i]).value();
        EXPECT_EQ(images[i].width, art.width);
        EXPECT_EQ(images[i].height, art.height);
        EXPECT_EQ(images[i].colourIndices, art.indices) << pictures[i];
    }
}

// A 2 x 2 DIB: the colour table, then each bitmap's rows bottom row first, 4-byte padded.
Bytes smallDib(std::uint16_t bitCount, std::uint32_t coloursUsed,
               const std::vector<std::uint32_t>& palette, std::uint8_t bottomRow,
               std::uint8_t topRow, std::uint8_t bottomMask, std::uint8_t topMask) {
    Bytes out;
    out.u32(40).u32(2).u32(4).u16(1).u16(bitCount).u32(0).u32(0).u32(0).u32(0);
    out.u32(coloursUsed).u32(0);
    for (const std::uint32_t rgb : palette) {
        out.u8(rgb & 0xFF).u8(rgb >> 8 & 0xFF).u8(rgb >> 16).u8(0);
    }
    out.u8(bottomRow).u8(0).u8(0).u8(0).u8(topRow).u8(0).u8(0).u8(0);
    out.u8(bottomMask).u8(0).u8(0).u8(0).u8(topMask).u8(0).u8(0).u8(0);
    return out;
}

TEST(IconTest, StoredRowsComeOutTopRowFirstWithTheMaskApplied) {
    // Bits are read high bit first: bottom row "1 0", top row "0 1"; the mask makes the top
    // left pixel transparent.
    const Bytes dib =
        smallDib(1, 2, {0xFF0000, 0x0000FF}, 0b1000'0000, 0b0100'0000, 0, 0b1000'0000);
    const IconImage image = accepted(decodeIconImage(dib));
    EXPECT_EQ(image.colourIndices, (std::vector<std::uint8_t>{0, 1, 1, 0}));
    EXPECT_EQ(image.transparent, (std::vector<bool>{true, false, false, false}));
    EXPECT_EQ(resources::toArgb(image),
              (std::vector<std::uint32_t>{0x00000000, 0xFF0000FF, 0xFF0000FF, 0xFFFF0000}));
}

TEST(IconTest, RefusesEveryTruncationOfTheCompiledGroupAndImages) {
    const auto groupData = compiledResource(ResourceType::GroupIcon, IDI_APP);
    resources_test::expectEveryPrefixRefused(groupData, "icon group", decodeIconGroup);
    for (const resources::IconGroupEntry& entry : accepted(decodeIconGroup(groupData))) {
        SCOPED_TRACE("icon image " + std::to_string(entry.iconId));
        resources_test::expectEveryPrefixRefused(compiledResource(ResourceType::Icon, entry.iconId),
                                                 "icon image", decodeIconImage);
    }
}

TEST(IconTest, RefusesMalformedImages) {
    const std::vector<std::uint32_t> two = {0, 0xFFFFFF};
    Bytes trueColour = smallDib(1, 2, two, 0, 0, 0, 0);
    trueColour.patchU16(14, 24);
    Bytes compressed = smallDib(1, 2, two, 0, 0, 0, 0);
    compressed.patchU16(16, 2);
    Bytes heightNotDoubled = smallDib(1, 2, two, 0, 0, 0, 0);
    heightNotDoubled.patchU16(8, 3);
    Bytes twoPlanes = smallDib(1, 2, two, 0, 0, 0, 0);
    twoPlanes.patchU16(12, 2);
    // 4 bits per pixel with a palette of two: index 5 has no colour.
    const Bytes indexOutside = smallDib(4, 2, two, 0x50, 0, 0, 0);
    const Bytes png = Bytes().u8(0x89).u8('P').u8('N').u8('G').u8(0x0D).u8(0x0A).u8(0x1A).u8(0x0A);

    const resources_test::RefusalCase cases[] = {
        {"24 bits per pixel", trueColour, "24 bits per pixel"},
        {"compressed", compressed, "compression 2"},
        {"odd DIB height", heightNotDoubled, "height 3"},
        {"two planes", twoPlanes, "2 planes"},
        {"index outside the palette", indexOutside, "colour index 5"},
        {"PNG image", png, "PNG"},
    };
    resources_test::expectEachRefused(cases, decodeIconImage);
}

TEST(IconTest, LoadingChecksTheGroupAgainstItsImages) {
    const Bytes image = smallDib(1, 2, {0, 0xFFFFFF}, 0, 0, 0, 0);
    const auto groupOf = [&](std::uint16_t type, int side, std::uint16_t iconId) {
        Bytes group;
        group.u16(0).u16(type).u16(1);                      // reserved, type, count
        group.u8(side).u8(side).u8(2).u8(0).u16(1).u16(1);  // size, colours, planes, bits
        group.u32(static_cast<std::uint32_t>(image.size())).u16(iconId);
        return group;
    };
    const auto moduleBytes = [&](const Bytes& group) {
        Bytes file = resources_test::resFileStart();
        resources_test::appendResEntry(file, 3, {}, 1, 1033, image);
        resources_test::appendResEntry(file, 14, {}, 9, 1033, group);
        return file;
    };

    const Bytes good = moduleBytes(groupOf(1, 2, 1));
    const resources::Module module = accepted(resources::Module::open(good));
    const std::vector<IconImage> loaded = accepted(resources::loadIconGroup(module, 9));
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].width, 2);
    EXPECT_TRUE(accepted(resources::loadIconGroup(module, 10)).empty()) << "no group 10";

    const resources_test::RefusalCase cases[] = {
        {"a cursor group", moduleBytes(groupOf(2, 2, 1)), "not an icon group"},
        {"an image the module lacks", moduleBytes(groupOf(1, 2, 5)), "names icon image 5"},
        {"a size the image does not have", moduleBytes(groupOf(1, 4, 1)), "describes icon image 1"},
    };
    resources_test::expectEachRefused(cases, [](std::span<const std::uint8_t> file) {
        return resources::loadIconGroup(accepted(resources::Module::open(file)), 9);
    });
}

}  // namespace
