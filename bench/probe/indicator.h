// SPDX-License-Identifier: MIT
// Finding a check box's indicator in two pictures of a window, and telling its state from the
// indicator's pixels alone.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace bench {

// 32-bit pixels, row after row; only the colour (the low 24 bits) counts.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct Indicator {
    Rect box;                         // the smallest rectangle holding every changed pixel
    std::vector<std::uint32_t> low;   // the box's pixels unchecked, row after row
    std::vector<std::uint32_t> high;  // and checked
};

// The largest indicator believed: a box that big means more changed than one check mark.
inline constexpr int kLargestIndicator = 48;

// The pixels that differ between the window with the line low and with it high: nothing, with
// `error` saying why, when the pictures differ in size, nothing changed, or the change spans more
// than kLargestIndicator pixels either way.
std::optional<Indicator> findIndicator(const Image& low, const Image& high, std::string& error);

// The box's pixels, cut out of a picture of the window (which must hold the box).
std::vector<std::uint32_t> cut(const Image& image, const Rect& box);

// True when more of the pixels that tell the states apart match the checked picture than the
// unchecked one: a frame caught half drawn counts as the state it is nearer to.
bool looksChecked(const Indicator& indicator, std::span<const std::uint32_t> boxPixels);

}  // namespace bench
