// SPDX-License-Identifier: MIT
// Where quorin-watch cuts the text of a write into the pieces it hands the system one at a time.
#pragma once

#include <cstddef>
#include <string>

namespace watch {

// The next piece of `text` from `done`: all that is left when it is at most `most` bytes, else at
// most `most` bytes, ending at a line's end where one is in reach, so that a reader never sees
// half a line while the rest waits.
inline std::size_t pieceLength(const std::string& text, std::size_t done, std::size_t most) {
    const std::size_t left = text.size() - done;
    if (left <= most) return left;
    const std::size_t lineEnd = text.rfind('\n', done + most - 1);
    return lineEnd != std::string::npos && lineEnd >= done ? lineEnd + 1 - done : most;
}

}  // namespace watch
