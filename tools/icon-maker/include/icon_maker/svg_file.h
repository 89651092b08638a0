// SPDX-License-Identifier: MIT
// Writing of SVG files: a picture in VGA palette indices as squares of colour, for the scalable
// theme icon.
#pragma once

#include <string>

#include "base/result.h"
#include "icon_maker/pixel_art.h"

namespace icon_maker {

// An SVG document showing `art` on a grid of art.width x art.height user units, one unit a
// pixel: each run of equal pixels in a row is one <rect>, drawn with crisp edges so that a
// renderer shows square pixels at any size rather than blurred ones. Every pixel is opaque.
// Refused for a picture checkDrawable refuses.
base::Result<std::string> writeSvgFile(const PixelArt& art);

}  // namespace icon_maker
