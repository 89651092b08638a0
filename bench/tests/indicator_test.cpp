// SPDX-License-Identifier: MIT
// Finding the indicator by the difference of two pictures, and reading its state back.
#include "indicator.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Draws small pictures from text and checks that findIndicator boxes the pixels that differ
// between an unchecked and a checked picture, and that looksChecked then tells the state of a
// sample of that box. The Indicator carries the data between the two: its box says where to look,
// and its low and high pixels are what a sample is compared with. Both colours are opaque, so they
// differ in colour alone.
constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kBlack = 0xFF000000;

// A picture from rows of characters: '.' white, '#' black, 'g' grey, 'w' white without alpha.
bench::Image picture(const std::vector<std::string>& rows) {
    // The width is taken from the first row, so there must be at least one row and the others must
    // be as long, or the pixel count no longer matches the size.
    bench::Image image{static_cast<int>(rows.front().size()), static_cast<int>(rows.size()), {}};
    for (const std::string& row : rows) {
        for (const char c : row) {
            image.pixels.push_back(c == '#'   ? kBlack
                                   : c == 'g' ? 0xFF808080
                                   : c == 'w' ? 0x00FFFFFF
                                              : kWhite);
        }
    }
    return image;
}

// The box runs from the smallest to the largest changed column and row. In the second case columns
// 2 and 3 change in row 2 and column 5 in row 3, which gives x 2, y 2, width 4, height 2. In the
// last case counting the alpha byte would stretch the box to the top left corner.
TEST(FindIndicator, TheBoxOfEveryPixelThatChanged) {
    const bench::Image low = picture({
        "........",
        ".####...",
        ".#..#...",
        ".####...",
        "........",
    });
    const struct {
        const char* what;
        std::vector<std::string> high;
        bench::Rect expected;
    } cases[] = {
        {"one pixel", {"........", ".####...", ".##.#...", ".####...", "........"}, {2, 2, 1, 1}},
        {"a mark spanning two rows and columns",
         {"........", ".####...", ".####...", ".#####..", "........"},
         {2, 2, 4, 2}},
        {"at the picture's corners",
         {"#.......", ".####...", ".#..#...", ".####...", ".......#"},
         {0, 0, 8, 5}},
        {"only the colour counts, not the alpha byte",
         {"w.......", ".####...", ".#..#...", ".####...", ".....g.."},
         {5, 4, 1, 1}},
    };
    for (const auto& c : cases) {
        std::string error;
        const std::optional<bench::Indicator> found =
            bench::findIndicator(low, picture(c.high), error);
        ASSERT_TRUE(found) << c.what << ": " << error;
        EXPECT_EQ(found->box.x, c.expected.x) << c.what;
        EXPECT_EQ(found->box.y, c.expected.y) << c.what;
        EXPECT_EQ(found->box.width, c.expected.width) << c.what;
        EXPECT_EQ(found->box.height, c.expected.height) << c.what;
        const auto area = static_cast<std::size_t>(c.expected.width * c.expected.height);
        EXPECT_EQ(found->low.size(), area) << c.what;
        EXPECT_EQ(found->high.size(), area) << c.what;
    }
}

// Each refusal leaves a message naming its cause. The case without pixels claims 4 by 2 but holds
// none, so equal dimensions alone are not accepted. The wide picture changes only at its two ends,
// yet the box between them is one pixel over the limit.
TEST(FindIndicator, RefusesWithTheReason) {
    const bench::Image low = picture({"....", "...."});
    bench::Image wide{bench::kLargestIndicator + 1, 1, {}};
    wide.pixels.assign(static_cast<std::size_t>(wide.width), kWhite);
    bench::Image wideHigh = wide;
    wideHigh.pixels.front() = kBlack;
    wideHigh.pixels.back() = kBlack;
    const struct {
        const char* what;
        bench::Image low;
        bench::Image high;
        const char* errorPart;
    } cases[] = {
        {"sizes differ", low, picture({"...", "..."}), "differ in size"},
        {"no pixels to match the size", {4, 2, {}}, {4, 2, {}}, "differ in size"},
        {"nothing changed", low, picture({"....", "...."}), "looked the same"},
        {"too wide a change", wide, wideHigh, "more than one check mark"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(bench::findIndicator(c.low, c.high, error)) << c.what;
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << c.what << ": " << error;
    }
    // Just within the limit is believed.
    bench::Image edgeHigh = wide;
    edgeHigh.pixels[0] = kBlack;
    // Changes at index 0 and at the limit less one span exactly kLargestIndicator pixels.
    edgeHigh.pixels[bench::kLargestIndicator - 1] = kBlack;
    std::string error;
    EXPECT_TRUE(bench::findIndicator(wide, edgeHigh, error)) << error;
}

// The grey columns never change, so the box is the 2 by 2 block between them and a sample has four
// pixels. Two black and two white pixels are a tie, which counts as unchecked. Grey 0x80 is 127
// steps from white and 128 from black in each channel, so it is not nearer to the checked picture
// either.
TEST(LooksChecked, NearerToTheCheckedPictureOnThePixelsThatTellThemApart) {
    // The box: a mark of four pixels that differ, among pixels that never change.
    const bench::Image low = picture({"g..g", "g..g"});
    const bench::Image high = picture({"g##g", "g##g"});
    std::string error;
    const std::optional<bench::Indicator> indicator = bench::findIndicator(low, high, error);
    ASSERT_TRUE(indicator) << error;
    const struct {
        const char* what;
        std::vector<std::string> sample;  // the box's pixels
        bool expected;
    } cases[] = {
        {"checked", {"##", "##"}, true},
        {"unchecked", {"..", ".."}, false},
        {"three quarters drawn", {"##", "#."}, true},
        {"half drawn: not yet", {"##", ".."}, false},
        {"a quarter drawn", {"#.", ".."}, false},
        {"neither picture (a different colour)", {"gg", "gg"}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bench::looksChecked(*indicator, picture(c.sample).pixels), c.expected) << c.what;
    }
}

}  // namespace
