// SPDX-License-Identifier: MIT
// The standard 16-colour VGA palette, in the order a 4-bit DIB's colour table holds it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace icon_maker {

struct PaletteColour {
    std::string_view name;
    std::uint32_t rgb;  // 0xRRGGBB
};

inline constexpr std::array<PaletteColour, 16> kVgaPalette{{
    {"black", 0x000000},
    {"maroon", 0x800000},
    {"green", 0x008000},
    {"olive", 0x808000},
    {"navy", 0x000080},
    {"purple", 0x800080},
    {"teal", 0x008080},
    {"silver", 0xC0C0C0},
    {"grey", 0x808080},
    {"red", 0xFF0000},
    {"lime", 0x00FF00},
    {"yellow", 0xFFFF00},
    {"blue", 0x0000FF},
    {"fuchsia", 0xFF00FF},
    {"cyan", 0x00FFFF},
    {"white", 0xFFFFFF},
}};

// The palette index of the colour called `name`, if the palette has one.
std::optional<std::uint8_t> vgaIndex(std::string_view name);

}  // namespace icon_maker
