// SPDX-License-Identifier: MIT
// Where a label goes when its text is wider than it: widened on screen, its alignment kept.
#pragma once

#include <cstdint>

#include "winsys/types.h"

namespace winsys {

// The rectangle of a static control of `style` at `rect` that holds a text `textWidth` pixels
// wide on one line, inside a parent `parentWidth` pixels wide. A text that fits keeps the
// rectangle. A wider one widens it: a left-aligned label to the right, a right-aligned one to the
// left, a centred one to both sides alike, so that the text stays where its alignment puts it;
// a label that would then leave its parent is moved back inside, and one wider than its parent
// is as wide as the parent. The height never changes.
Rect widenedToFit(Rect rect, int textWidth, std::uint32_t style, int parentWidth);

}  // namespace winsys
