// SPDX-License-Identifier: MIT
// Icon images (RT_ICON): a palette DIB with its AND mask, and its conversion to ARGB pixels.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "resources/decode_failure.h"

namespace resources {

struct IconImage {
    int width = 0;
    int height = 0;    // of the picture: half the DIB's height, which counts the mask too
    int bitCount = 0;  // 1, 4 or 8
    std::vector<std::uint32_t> palette;       // 0xRRGGBB
    std::vector<std::uint8_t> colourIndices;  // width * height, top row first
    std::vector<bool> transparent;            // the AND mask, top row first; true = transparent
};

// Refuses truncated or malformed data and forms other than an uncompressed palette bitmap (PNG
// images, 16 bits per pixel or more).
Decoded<IconImage> decodeIconImage(std::span<const std::uint8_t> data);

// Top row first, 0xAARRGGBB: opaque pixels take their palette colour, transparent ones are 0.
std::vector<std::uint32_t> toArgb(const IconImage& image);

}  // namespace resources
