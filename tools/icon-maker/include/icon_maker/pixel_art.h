// SPDX-License-Identifier: MIT
// Pictures kept as text: one character per pixel, with a legend naming each character's colour.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace icon_maker {

// A picture in VGA palette indices, top row first.
struct PixelArt {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> indices;
};

// Reads the text form:
//   # comment lines, anywhere
//   legend <character> <VGA colour name>     (one line per character used)
//   pixels
//   <rows of equal length, top row first>
// Throws std::runtime_error naming `source` and the line on any fault.
PixelArt parsePixelArt(std::istream& in, const std::string& source);

}  // namespace icon_maker
