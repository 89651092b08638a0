// SPDX-License-Identifier: MIT
// The indicator of a check box, found by difference.
#include "indicator.h"

#include <algorithm>

namespace bench {
namespace {

// Learns where a check mark is drawn by comparing a picture of the window unchecked with one
// checked, then judges later pixels against both. findIndicator bounds the changed pixels in a box
// and keeps that box's pixels from each picture. looksChecked takes pixels cut from the same box,
// in the same row order, and needs no full picture.
constexpr std::uint32_t kColour = 0x00FFFFFF;

// XOR leaves a bit set where the two differ and the mask drops the top byte, so 0xFF102030 and
// 0x00102030 count as the same.
bool same(std::uint32_t a, std::uint32_t b) { return ((a ^ b) & kColour) == 0; }

}  // namespace

std::vector<std::uint32_t> cut(const Image& image, const Rect& box) {
    std::vector<std::uint32_t> pixels;
    pixels.reserve(static_cast<std::size_t>(box.width) * static_cast<std::size_t>(box.height));
    for (int y = box.y; y < box.y + box.height; ++y) {
        const auto row = image.pixels.begin() + static_cast<std::ptrdiff_t>(y) * image.width;
        pixels.insert(pixels.end(), row + box.x, row + box.x + box.width);
    }
    return pixels;
}

std::optional<Indicator> findIndicator(const Image& low, const Image& high, std::string& error) {
    const auto size = static_cast<std::size_t>(low.width) * static_cast<std::size_t>(low.height);
    if (low.width != high.width || low.height != high.height || low.pixels.size() != size ||
        high.pixels.size() != size) {
        error = "the two pictures of the window differ in size";
        return std::nullopt;
    }
    // The edges start inside out, so the first changed pixel sets all four; right stays -1 only
    // when nothing changed.
    int left = low.width, top = low.height, right = -1, bottom = -1;
    for (int y = 0; y < low.height; ++y) {
        for (int x = 0; x < low.width; ++x) {
            const std::size_t at = static_cast<std::size_t>(y) * low.width + x;
            if (same(low.pixels[at], high.pixels[at])) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0) {
        error = "the window looked the same with the line low and high";
        return std::nullopt;
    }
    // Both edges are inclusive, hence the + 1: changes from column 10 to column 22 make a box 13
    // wide.
    const Rect box{left, top, right - left + 1, bottom - top + 1};
    if (box.width > kLargestIndicator || box.height > kLargestIndicator) {
        error = "more than one check mark changed with the line: " + std::to_string(box.width) +
                "x" + std::to_string(box.height) + " pixels at " + std::to_string(box.x) + "," +
                std::to_string(box.y);
        return std::nullopt;
    }
    return Indicator{box, cut(low, box), cut(high, box)};
}

bool looksChecked(const Indicator& indicator, std::span<const std::uint32_t> boxPixels) {
    std::size_t nearHigh = 0;
    std::size_t nearLow = 0;
    for (std::size_t i = 0; i < boxPixels.size() && i < indicator.low.size(); ++i) {
        // A pixel alike in both pictures would raise both counts or neither, so it says nothing
        // about the state.
        if (same(indicator.low[i], indicator.high[i])) continue;
        if (same(boxPixels[i], indicator.high[i])) ++nearHigh;
        if (same(boxPixels[i], indicator.low[i])) ++nearLow;
    }
    // A tie, including no match at all, reads as unchecked.
    return nearHigh > nearLow;
}

}  // namespace bench
