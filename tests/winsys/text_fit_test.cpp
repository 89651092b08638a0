// SPDX-License-Identifier: MIT
// A label widened to hold its text: which way it grows for each alignment, and kept inside its
// parent.
#include "winsys/text_fit.h"

#include <gtest/gtest.h>

#include "../support/rect_printing.h"
#include "winsys/styles.h"

namespace {

TEST(TextFit, ALabelGrowsAsItsAlignmentSaysAndStaysInsideItsParent) {
    struct Case {
        const char* what;
        std::uint32_t style;
        winsys::Rect rect;
        int textWidth;
        int parentWidth;
        winsys::Rect fitted;
    };
    const winsys::Rect label{50, 117, 146, 130};  // 96 px wide
    const Case cases[] = {
        {"fits", winsys::SS_LEFT, label, 96, 197, label},
        {"left: to the right", winsys::SS_LEFT, label, 100, 197, {50, 117, 150, 130}},
        {"right: to the left", winsys::SS_RIGHT, label, 100, 197, {46, 117, 146, 130}},
        {"centred: to both sides, the odd pixel right",
         winsys::SS_CENTER,
         label,
         101,
         197,
         {48, 117, 149, 130}},
        {"the style's other bits do not count",
         winsys::SS_CENTER | winsys::WS_GROUP | winsys::SS_NOPREFIX,
         label,
         100,
         197,
         {48, 117, 148, 130}},
        {"past the parent's right edge: moved back in",
         winsys::SS_LEFT,
         label,
         160,
         197,
         {37, 117, 197, 130}},
        {"past its left edge: moved back in",
         winsys::SS_RIGHT,
         label,
         160,
         197,
         {0, 117, 160, 130}},
        {"wider than the parent: as wide as the parent",
         winsys::SS_CENTER,
         label,
         300,
         197,
         {0, 117, 197, 130}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(winsys::widenedToFit(c.rect, c.textWidth, c.style, c.parentWidth), c.fitted)
            << c.what;
    }
}

}  // namespace
