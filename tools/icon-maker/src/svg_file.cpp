// SPDX-License-Identifier: MIT
// Writing of SVG files from pictures in VGA palette indices.
#include "icon_maker/svg_file.h"

#include <cstdio>

#include "icon_maker/vga_palette.h"

namespace icon_maker {
namespace {

std::string hexColour(std::uint8_t index) {
    char text[8];
    std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(kVgaPalette[index].rgb));
    return text;
}

}  // namespace

base::Result<std::string> writeSvgFile(const PixelArt& art) {
    QUORIN_TRY(checkDrawable(art));
    const std::string width = std::to_string(art.width);
    const std::string height = std::to_string(art.height);
    std::string svg =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" +
        width + "\" height=\"" + height + "\" viewBox=\"0 0 " + width + " " + height +
        "\" shape-rendering=\"crispEdges\">\n";
    for (int y = 0; y < art.height; ++y) {
        const std::uint8_t* row = &art.indices[static_cast<std::size_t>(y) * art.width];
        for (int x = 0; x < art.width;) {
            int end = x + 1;
            while (end < art.width && row[end] == row[x]) ++end;
            svg += "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
                   "\" width=\"" + std::to_string(end - x) + "\" height=\"1\" fill=\"" +
                   hexColour(row[x]) + "\"/>\n";
            x = end;
        }
    }
    svg += "</svg>\n";
    return svg;
}

}  // namespace icon_maker
