// SPDX-License-Identifier: MIT
// icon-maker: builds an .ico file, or one PNG or SVG, from pictures kept as text.
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "base/result.h"
#include "base/standard_descriptors.h"
#include "icon_maker/ico_file.h"
#include "icon_maker/pixel_art.h"
#include "icon_maker/png_file.h"
#include "icon_maker/svg_file.h"

namespace {

constexpr const char* kUsage =
    "usage: icon-maker OUTPUT.ico PICTURE.txt...\n"
    "       icon-maker --png OUTPUT.png PICTURE.txt [FACTOR]\n"
    "       icon-maker --svg OUTPUT.svg PICTURE.txt\n"
    "The first form writes the pictures, in argument order, as the images of one icon; the\n"
    "second writes one picture as a PNG, pixel for pixel the same as its image in the icon,\n"
    "or each pixel a FACTOR x FACTOR square (a whole number, 1 to 64); the third writes it as\n"
    "an SVG of square pixels.\n";

// A whole number from 1 to 64, all of the text; 0 otherwise.
int parseFactor(const char* text) {
    int factor = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9' || factor > 64) return 0;
        factor = factor * 10 + (*c - '0');
    }
    return factor <= 64 ? factor : 0;
}

base::Result<icon_maker::PixelArt> readPicture(const char* path) {
    std::ifstream in(path);
    if (!in) return base::failure(std::string(path) + ": cannot be opened");
    return icon_maker::parsePixelArt(in, path);
}

template <typename Bytes>
base::Result<void> writeFile(const char* path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) return base::failure(std::string(path) + ": cannot be written");
    return {};
}

// The file the arguments ask for, made from its pictures.
base::Result<void> make(int argc, char** argv, bool png, bool svg, int factor) {
    if (png) {
        QUORIN_TRY_ASSIGN(const icon_maker::PixelArt art, readPicture(argv[3]));
        QUORIN_TRY_ASSIGN(const icon_maker::PixelArt large, icon_maker::scaled(art, factor));
        QUORIN_TRY_ASSIGN(const std::vector<std::uint8_t> bytes, icon_maker::writePngFile(large));
        return writeFile(argv[2], bytes);
    }
    if (svg) {
        QUORIN_TRY_ASSIGN(const icon_maker::PixelArt art, readPicture(argv[3]));
        QUORIN_TRY_ASSIGN(const std::string text, icon_maker::writeSvgFile(art));
        return writeFile(argv[2], text);
    }
    std::vector<icon_maker::PixelArt> images;
    for (int i = 2; i < argc; ++i) {
        QUORIN_TRY_ASSIGN(icon_maker::PixelArt art, readPicture(argv[i]));
        images.push_back(std::move(art));
    }
    QUORIN_TRY_ASSIGN(const std::vector<std::uint8_t> bytes, icon_maker::writeIcoFile(images));
    return writeFile(argv[1], bytes);
}

}  // namespace

int main(int argc, char** argv) {
    // Before any picture or output file is opened, so that none takes a closed standard
    // descriptor's number and gets the messages meant for it.
    if (!base::openMissingStandardDescriptors()) return 1;
    const bool png = argc > 1 && std::strcmp(argv[1], "--png") == 0;
    const bool svg = argc > 1 && std::strcmp(argv[1], "--svg") == 0;
    const int factor = png && argc == 5 ? parseFactor(argv[4]) : 1;
    const bool usable = png ? (argc == 4 || argc == 5) && factor > 0 : svg ? argc == 4 : argc >= 3;
    if (!usable) {
        std::cerr << kUsage;
        return 2;
    }
    if (const base::Result<void> made = make(argc, argv, png, svg, factor); !made) {
        std::cerr << "icon-maker: " << made.failure().words << '\n';
        return 1;
    }
    return 0;
}
