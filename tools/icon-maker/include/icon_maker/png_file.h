// SPDX-License-Identifier: MIT
// Writing of PNG files: a picture in VGA palette indices as a 4-bit indexed-colour PNG.
#pragma once

#include <cstdint>
#include <vector>

#include "base/result.h"
#include "icon_maker/pixel_art.h"

namespace icon_maker {

// The bytes of a PNG file showing `art`: colour type 3 (palette) at 4 bits a pixel, the VGA
// palette as its PLTE, every pixel opaque (as the .ico's mask makes them), no interlace.
// Refused for a picture checkDrawable refuses, or when zlib cannot compress it.
base::Result<std::vector<std::uint8_t>> writePngFile(const PixelArt& art);

}  // namespace icon_maker
