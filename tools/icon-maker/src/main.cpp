// SPDX-License-Identifier: MIT
// icon-maker: builds an .ico file, or one PNG, from pictures kept as text.
#include <cstring>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "icon_maker/ico_file.h"
#include "icon_maker/pixel_art.h"
#include "icon_maker/png_file.h"

namespace {

constexpr const char* kUsage =
    "usage: icon-maker OUTPUT.ico PICTURE.txt...\n"
    "       icon-maker --png OUTPUT.png PICTURE.txt\n"
    "The first form writes the pictures, in argument order, as the images of one icon; the\n"
    "second writes one picture as a PNG, pixel for pixel the same as its image in the icon.\n";

icon_maker::PixelArt readPicture(const char* path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error(std::string(path) + ": cannot be opened");
    return icon_maker::parsePixelArt(in, path);
}

void writeFile(const char* path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) throw std::runtime_error(std::string(path) + ": cannot be written");
}

}  // namespace

int main(int argc, char** argv) {
    const bool png = argc > 1 && std::strcmp(argv[1], "--png") == 0;
    if (png ? argc != 4 : argc < 3) {
        std::cerr << kUsage;
        return 2;
    }
    try {
        if (png) {
            writeFile(argv[2], icon_maker::writePngFile(readPicture(argv[3])));
        } else {
            std::vector<icon_maker::PixelArt> images;
            for (int i = 2; i < argc; ++i) images.push_back(readPicture(argv[i]));
            writeFile(argv[1], icon_maker::writeIcoFile(images));
        }
    } catch (const std::exception& error) {
        std::cerr << "icon-maker: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
