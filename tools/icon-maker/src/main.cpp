// icon-maker: builds an .ico file from pictures kept as text, one image per input file.
#include <fstream>
#include <iostream>
#include <vector>

#include "icon_maker/ico_file.h"
#include "icon_maker/pixel_art.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: icon-maker OUTPUT.ico PICTURE.txt...\n"
                     "Writes the pictures, in argument order, as the images of one icon.\n";
        return 2;
    }
    try {
        std::vector<icon_maker::PixelArt> images;
        for (int i = 2; i < argc; ++i) {
            std::ifstream in(argv[i]);
            if (!in) throw std::runtime_error(std::string(argv[i]) + ": cannot be opened");
            images.push_back(icon_maker::parsePixelArt(in, argv[i]));
        }
        const std::vector<std::uint8_t> bytes = icon_maker::writeIcoFile(images);
        std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) throw std::runtime_error(std::string(argv[1]) + ": cannot be written");
    } catch (const std::exception& error) {
        std::cerr << "icon-maker: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
