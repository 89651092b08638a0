// SPDX-License-Identifier: MIT
// The widening of a label whose text does not fit it.
#include "winsys/text_fit.h"

#include <algorithm>

#include "winsys/styles.h"

namespace winsys {

Rect widenedToFit(Rect rect, int textWidth, std::uint32_t style, int parentWidth) {
    const int extra = textWidth - rect.width();
    if (extra <= 0) return rect;
    switch (style & SS_TYPEMASK) {
        case SS_CENTER:
            rect.left -= extra / 2;
            rect.right += extra - extra / 2;
            break;
        case SS_RIGHT:
            rect.left -= extra;
            break;
        default:
            rect.right += extra;
            break;
    }
    if (rect.width() >= parentWidth)
        return Rect{0, rect.top, std::max(parentWidth, 0), rect.bottom};
    const int shift = rect.left < 0 ? -rect.left : std::min(parentWidth - rect.right, 0);
    rect.left += shift;
    rect.right += shift;
    return rect;
}

}  // namespace winsys
