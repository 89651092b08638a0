// SPDX-License-Identifier: MIT
// Pictures kept as text: one character per pixel, with a legend naming each character's colour.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "base/result.h"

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
// The failure names `source` and the line of the first fault.
base::Result<PixelArt> parsePixelArt(std::istream& in, const std::string& source);

// Refused unless `art` has pixels, exactly width x height of them, each an index of the VGA
// palette: what every writer of a picture needs.
base::Result<void> checkDrawable(const PixelArt& art);

// `art` enlarged by a whole `factor`: each pixel becomes a factor x factor square of its colour,
// so a theme icon shows the icon's pixels sharp at every size, with no colour the picture lacks.
// Refused for a picture checkDrawable refuses, a factor below 1 or one that makes a side over
// 4096.
base::Result<PixelArt> scaled(const PixelArt& art, int factor);

}  // namespace icon_maker
