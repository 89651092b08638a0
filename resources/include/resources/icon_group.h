// SPDX-License-Identifier: MIT
// Icon groups (GRPICONDIR): the list of images that make up one icon.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "resources/decode_failure.h"

namespace resources {

struct IconGroupEntry {
    int width = 0;        // pixels; the stored 0 means 256
    int height = 0;       // pixels; the stored 0 means 256
    int colourCount = 0;  // 0 when the image has 256 colours or more
    std::uint16_t planes = 0;
    std::uint16_t bitCount = 0;
    std::uint32_t bytes = 0;   // size of the RT_ICON resource
    std::uint16_t iconId = 0;  // the RT_ICON resource that holds the image
};

// The entries in group order; truncated or malformed data is refused.
Decoded<std::vector<IconGroupEntry>> decodeIconGroup(std::span<const std::uint8_t> data);

}  // namespace resources
