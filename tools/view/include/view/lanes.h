// SPDX-License-Identifier: MIT
// The five lanes as columns of a drawing: each column a stretch of time, drawn as the line's level,
// its one edge, a pulse narrower than the column, or what was not seen.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "view/event_store.h"

namespace view {

// Which stretch of time the lanes show: column c covers [leftNs + c * columnNs, ... + columnNs).
struct Viewport {
    std::int64_t leftNs = 0;
    std::int64_t columnNs = 1'000'000;
    std::size_t columns = 0;
    std::int64_t at(std::size_t column) const {
        return leftNs + static_cast<std::int64_t>(column) * columnNs;
    }
};

enum class Glyph {
    Blank,    // outside the record: before its first state kept, or after its newest time
    High,     // the bit reads 1 all through the column
    Low,      // the bit reads 0 all through it
    Rise,     // one edge, to 1
    Fall,     // one edge, to 0
    Narrow,   // two edges or more: pulses narrower than a column
    Gap,      // the whole column inside a gap: nothing sampled
    Dropped,  // the whole column inside a span whose changes were dropped
};

struct LaneColumns {
    std::array<std::vector<Glyph>, kLaneCount> lanes;
    // Under the lanes: Gap or Dropped for each column that a span of that kind touches, however
    // narrow; Blank elsewhere.
    std::vector<Glyph> unseen;
};

// The columns of `viewport` up to the newest time the record has reached (`newestNs`).
LaneColumns renderLanes(const EventStore& store, const Viewport& viewport, std::int64_t newestNs);

// A lane is two rows high: its level drawn in the upper row while high and in the lower while low,
// the edges joining them.
char32_t upperRow(Glyph glyph);
char32_t lowerRow(Glyph glyph);
// A row of glyphs as UTF-8 text, the upper or the lower row.
std::string rowText(const std::vector<Glyph>& glyphs, bool upper);

}  // namespace view
