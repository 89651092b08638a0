// SPDX-License-Identifier: MIT
// The theme icons: each PNG built for installation shows, pixel for pixel, its image of the
// program's own compiled icon, enlarged by a whole factor, and the SVG the 32-pixel image; the PNG
// writer packs every width right and refuses what it cannot show. Decoded by Qt's PNG reader
// (libpng), which also checks every chunk's CRC.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "icon_maker/ico_file.h"
#include "icon_maker/pixel_art.h"
#include "icon_maker/png_file.h"
#include "icon_maker/svg_file.h"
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

// The program's icon image `side` pixels wide, as 0xAARRGGBB top row first.
std::vector<std::uint32_t> programIconImage(int side) {
    const auto images = resources::loadIconGroup(resources::programModule(), IDI_APP);
    for (const resources::IconImage& image : images.value()) {
        if (image.width == side && image.height == side) return resources::toArgb(image);
    }
    ADD_FAILURE() << "the program's icon has no " << side << "x" << side << " image";
    return {};
}

// `argb`, `side` pixels wide, with each pixel a factor x factor square.
std::vector<std::uint32_t> enlarged(const std::vector<std::uint32_t>& argb, int side, int factor) {
    std::vector<std::uint32_t> out;
    for (int y = 0; y < side * factor; ++y) {
        for (int x = 0; x < side * factor; ++x) {
            out.push_back(argb[static_cast<std::size_t>(y / factor * side + x / factor)]);
        }
    }
    return out;
}

TEST(ThemeIconTest, EachBuiltPngShowsTheProgramsIconEnlargedByAWholeFactor) {
    const struct {
        int side;
        int imageSide;
    } sizes[] = {{16, 16}, {32, 32}, {48, 16}, {64, 32}, {128, 32}, {256, 32}};
    for (const auto& size : sizes) {
        const std::string side = std::to_string(size.side);
        SCOPED_TRACE(side + "x" + side);
        const Decoded png =
            decodePng(readFile(QUORIN_THEME_ICON_DIR "/" + side + "x" + side + "/quorin.png"));
        ASSERT_TRUE(png.valid);
        EXPECT_EQ(png.width, size.side);
        EXPECT_EQ(png.height, size.side);
        EXPECT_EQ(png.argb, enlarged(programIconImage(size.imageSide), size.imageSide,
                                     size.side / size.imageSide));
    }
}

// Paints the <rect> elements of an SVG of whole-unit squares (the form the scalable icon takes)
// onto a width x height grid; a pixel painted twice or never, or a rect off the grid, fails.
std::vector<std::uint32_t> paintRects(const std::string& svg, int width, int height) {
    std::vector<std::uint32_t> argb(static_cast<std::size_t>(width * height), 0);
    const std::regex rect(
        R"re(<rect x="(\d+)" y="(\d+)" width="(\d+)" height="(\d+)" fill="#([0-9A-F]{6})"/>)re");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), rect); it != std::sregex_iterator();
         ++it) {
        const int x0 = std::stoi((*it)[1]), y0 = std::stoi((*it)[2]);
        const int w = std::stoi((*it)[3]), h = std::stoi((*it)[4]);
        const std::uint32_t colour =
            0xFF000000u | static_cast<std::uint32_t>(std::stoul((*it)[5], nullptr, 16));
        EXPECT_LE(x0 + w, width);
        EXPECT_LE(y0 + h, height);
        for (int y = y0; y < std::min(y0 + h, height); ++y) {
            for (int x = x0; x < std::min(x0 + w, width); ++x) {
                std::uint32_t& pixel = argb[static_cast<std::size_t>(y * width + x)];
                EXPECT_EQ(pixel, 0u) << "pixel " << x << "," << y << " is painted twice";
                pixel = colour;
            }
        }
    }
    return argb;
}

TEST(ThemeIconTest, ScalableIconShowsThe32PixelImageAsSquares) {
    const std::vector<std::uint8_t> bytes = readFile(QUORIN_THEME_ICON_DIR "/scalable/quorin.svg");
    const std::string svg(bytes.begin(), bytes.end());
    EXPECT_NE(svg.find(R"(viewBox="0 0 32 32")"), std::string::npos);
    EXPECT_NE(svg.find(R"(shape-rendering="crispEdges")"), std::string::npos)
        << "without crisp edges a renderer blurs the pixels' borders";
    EXPECT_EQ(paintRects(svg, 32, 32), programIconImage(32));
}

TEST(ThemeIconTest, EnlargingMakesSquaresOrRefuses) {
    const icon_maker::PixelArt art{3, 2, {1, 2, 3, 12, 13, 14}};
    const icon_maker::PixelArt twice = icon_maker::scaled(art, 2).value();
    EXPECT_EQ(twice.width, 6);
    EXPECT_EQ(twice.height, 4);
    const std::vector<std::uint8_t> expected{1,  1,  2,  2,  3,  3,  1,  1,  2,  2,  3,  3,
                                             12, 12, 13, 13, 14, 14, 12, 12, 13, 13, 14, 14};
    EXPECT_EQ(twice.indices, expected);
    EXPECT_EQ(icon_maker::scaled(art, 1)->indices, art.indices);

    const struct {
        const char* name;
        icon_maker::PixelArt art;
        int factor;
    } refused[] = {
        {"factor 0", art, 0},
        {"a side past 4096", {2, 1, {1, 2}}, 2049},
        {"fewer indices than width x height", {2, 2, {1, 2, 3}}, 2},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(icon_maker::scaled(c.art, c.factor).ok());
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
        const Decoded png = decodePng(icon_maker::writePngFile(c.art).value());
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
        EXPECT_FALSE(icon_maker::writePngFile(c.art).ok());
        EXPECT_FALSE(icon_maker::writeSvgFile(c.art).ok());
        EXPECT_FALSE(icon_maker::writeIcoFile({c.art}).ok());
    }
}

}  // namespace
