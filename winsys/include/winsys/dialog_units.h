// SPDX-License-Identifier: MIT
// Conversion of dialog units to pixels from the dialog font's base units.
#pragma once

#include <cstdint>
#include <string_view>

namespace winsys {

// a * b / c, computed in 64 bits and rounded half away from zero.
constexpr int mulDiv(int a, int b, int c) {
    const std::int64_t product = std::int64_t{a} * b;
    const std::int64_t half = (c < 0 ? -c : c) / 2;
    const bool negative = (product < 0) != (c < 0);
    const std::int64_t magnitude = ((product < 0 ? -product : product) + half) / (c < 0 ? -c : c);
    return static_cast<int>(negative ? -magnitude : magnitude);
}

// The text whose extent, divided by its length, gives a font's average character width.
inline constexpr std::string_view kAverageWidthSample =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// Average width from the sample's extent in pixels: extent / 52, rounded.
constexpr int averageWidthFromExtent(int sampleExtent) {
    return mulDiv(sampleExtent, 1, static_cast<int>(kAverageWidthSample.size()));
}

struct BaseUnits {
    int x = 0;  // the dialog font's average character width
    int y = 0;  // its character height
};

// One horizontal unit is a quarter of the average width, one vertical an eighth of the height.
constexpr int horizontalPixels(int units, BaseUnits base) { return mulDiv(units, base.x, 4); }
constexpr int verticalPixels(int units, BaseUnits base) { return mulDiv(units, base.y, 8); }

}  // namespace winsys
