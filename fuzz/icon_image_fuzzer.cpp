// SPDX-License-Identifier: MIT
// Fuzz target: an icon image, decoded and turned into ARGB pixels.
#include <cstdint>
#include <span>

#include "refusal_check.h"
#include "resources/icon_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const auto decoded =
        fuzz::decodedOrRefused("icon image", size, resources::decodeIconImage(bytes));
    if (!decoded) return 0;
    const resources::IconImage& image = *decoded;
    const auto pixels =
        static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    if (image.colourIndices.size() != pixels || image.transparent.size() != pixels) {
        fuzz::finding("picture and mask do not cover the image");
    }
    if (image.palette.empty() || image.palette.size() > (std::size_t{1} << image.bitCount)) {
        fuzz::finding("a palette of " + std::to_string(image.palette.size()) + " colours for " +
                      std::to_string(image.bitCount) + " bits per pixel");
    }
    // Every index lies inside the palette, so the conversion reads only the palette.
    const std::vector<std::uint32_t> argb = resources::toArgb(image);
    if (argb.size() != pixels) fuzz::finding("ARGB pixels do not cover the image");
    return 0;
}
