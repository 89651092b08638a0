// SPDX-License-Identifier: MIT
// GoogleTest's printing of a window-system rectangle: its four edges, not its bytes.
#pragma once

#include <ostream>

#include "winsys/types.h"

namespace winsys {

inline void PrintTo(const Rect& rect, std::ostream* out) {
    *out << "{" << rect.left << ", " << rect.top << ", " << rect.right << ", " << rect.bottom
         << "}";
}

}  // namespace winsys
