// SPDX-License-Identifier: MIT
// Lookup of VGA palette colours by name.
#include "icon_maker/vga_palette.h"

namespace icon_maker {

std::optional<std::uint8_t> vgaIndex(std::string_view name) {
    for (std::size_t i = 0; i < kVgaPalette.size(); ++i) {
        if (kVgaPalette[i].name == name) return static_cast<std::uint8_t>(i);
    }
    return std::nullopt;
}

}  // namespace icon_maker
