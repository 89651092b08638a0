// SPDX-License-Identifier: MIT
// Writing of .ico files: 4-bit VGA palette images with fully opaque masks.
#pragma once

#include <cstdint>
#include <vector>

#include "base/result.h"
#include "icon_maker/pixel_art.h"

namespace icon_maker {

// The bytes of an .ico file holding `images` in the given order, each a 4-bit DIB with the
// VGA palette and an AND mask that marks every pixel opaque. Refused without images, or for one
// that checkDrawable refuses.
base::Result<std::vector<std::uint8_t>> writeIcoFile(const std::vector<PixelArt>& images);

}  // namespace icon_maker
