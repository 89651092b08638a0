// SPDX-License-Identifier: MIT
// What --trigger asks for: the line and the edge it fires on, and the window it keeps around each
// firing.
#pragma once

#include <cstddef>
#include <cstdint>

namespace watch {

// At the line's level: pin 11 (Busy) rises when bit 7 goes to 0.
enum class Edge { Rise, Fall, Change };

struct Trigger {
    std::size_t row = 0;  // the line, in the pin table's order
    Edge edge = Edge::Change;
    std::int64_t beforeNs = 0;  // what a window holds before a firing
    std::int64_t afterNs = 0;   // and after the last firing in it
    bool once = false;          // --trigger-once: the first window only
};

}  // namespace watch
