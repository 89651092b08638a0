// SPDX-License-Identifier: MIT
// The theme icons: each PNG built for installation shows, pixel for pixel, its image of the
// program's own compiled icon; the PNG writer packs every width right and refuses what it
// cannot show. Decoded by Qt's PNG reader (libpng), which also checks every chunk's CRC.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "icon_maker/pixel_art.h"
#include "icon_maker/png_file.h"
#include "icon_maker/vga_palette.h"
#include "resource.h"
#include "resources/icon.h"
#include "resources/module.h"

namespace {

std::vector<std::uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Top row first, 0xAARRGGBB; a null image when the bytes are no valid PNG.
struct Decoded {
    bool valid = false;
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;
};

Decoded decodePng(const std::vector<std::uint8_t>& bytes) {
    QImage image;
    if (!image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()),
                            static_cast<int>(bytes.size()), "PNG")) {
        return {};
    }
    Decoded decoded{true, image.width(), image.height(), {}};
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) decoded.argb.push_back(image.pixel(x, y));
    }
    return decoded;
}

std::uint32_t opaque(std::uint8_t index) {
    return 0xFF000000u | icon_maker::kVgaPalette[index].rgb;
}

TEST(ThemeIconTest, EachBuiltPngShowsItsImageOfTheProgramsIcon) {
    const std::vector<resources::IconImage> images =
        resources::loadIconGroup(resources::programModule(), IDI_APP);
    ASSERT_EQ(images.size(), 2u) << "the icon group holds a 32 and a 16 pixel image";
    for (const resources::IconImage& image : images) {
        const std::string side = std::to_string(image.width);
        SCOPED_TRACE(side + "x" + side);
        const Decoded png =
            decodePng(readFile(QUORIN_THEME_ICON_DIR "/" + side + "x" + side + "/quorin.png"));
        ASSERT_TRUE(png.valid);
        EXPECT_EQ(png.width, image.width);
        EXPECT_EQ(png.height, image.height);
        EXPECT_EQ(png.argb, resources::toArgb(image));
    }
}

TEST(ThemeIconTest, WriterPacksEveryWidthTopRowFirst) {
    std::vector<std::uint8_t> allColours;
    for (std::uint8_t i = 0; i < 16; ++i) allColours.push_back(i);
    allColours.push_back(9);  // a 17th pixel starts a byte of its own
    const struct {
        const char* name;
        icon_maker::PixelArt art;
    } cases[] = {
        {"one pixel", {1, 1, {15}}},
        {"odd width, rows differ", {3, 2, {1, 2, 3, 12, 13, 14}}},
        {"every colour, 17 wide", {17, 1, allColours}},
        {"one column", {1, 3, {4, 0, 11}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded png = decodePng(icon_maker::writePngFile(c.art));
        ASSERT_TRUE(png.valid);
        EXPECT_EQ(png.width, c.art.width);
        EXPECT_EQ(png.height, c.art.height);
        std::vector<std::uint32_t> expected;
        for (const std::uint8_t index : c.art.indices) expected.push_back(opaque(index));
        EXPECT_EQ(png.argb, expected);
    }
}

TEST(ThemeIconTest, WriterRefusesPicturesItCannotShow) {
    const struct {
        const char* name;
        icon_maker::PixelArt art;
    } cases[] = {
        {"no pixels", {0, 0, {}}},
        {"fewer indices than width x height", {2, 2, {1, 2, 3}}},
        {"an index past the palette", {2, 1, {1, 16}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(icon_maker::writePngFile(c.art), std::invalid_argument);
    }
}

}  // namespace
