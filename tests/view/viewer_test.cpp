// SPDX-License-Identifier: MIT
// The keys and what they do to the view: follow and pause, zoom around the cursor, the cursor and
// its measures (the pulse under it, the line's frequency), pans, the start, fitting the record.
#include <gtest/gtest.h>

#include <curses.h>

#include "view/key_map.h"
#include "view/time_text.h"
#include "view/viewer.h"

namespace view {
namespace {

constexpr std::int64_t ms = 1'000'000;
constexpr std::size_t kColumns = 60;
constexpr std::size_t kOneMs = 9;  // the zoom step of 1 ms a column

// Pin 13 high for 1 ms in every 4 ms (250 Hz), from 4 ms to 400 ms.
EventStore pulseTrain() {
    EventStore store;
    store.take({RecordEvent::Kind::State, 0, 0, 0, 0});
    for (std::int64_t at = 4 * ms; at <= 400 * ms; at += 4 * ms) {
        store.take({RecordEvent::Kind::State, at, at, 0x10, 0});
        store.take({RecordEvent::Kind::State, at + ms, at + ms, 0, 0});
    }
    return store;
}

TEST(Keys, MapToTheirActions) {
    const std::pair<int, std::optional<Action>> table[] = {
        {'q', Action::Quit},
        {3, Action::Quit},
        {' ', Action::TogglePause},
        {KEY_END, Action::Follow},
        {'+', Action::ZoomIn},
        {'-', Action::ZoomOut},
        {'z', Action::Fit},
        {KEY_LEFT, Action::CursorLeft},
        {KEY_RIGHT, Action::CursorRight},
        {KEY_PPAGE, Action::PanLeft},
        {KEY_NPAGE, Action::PanRight},
        {KEY_UP, Action::LaneUp},
        {KEY_DOWN, Action::LaneDown},
        {'n', Action::NextEdge},
        {'N', Action::PreviousEdge},
        {KEY_HOME, Action::Start},
        {'x', std::nullopt},
        {KEY_RESIZE, std::nullopt},
    };
    for (const auto& [key, action] : table) EXPECT_EQ(actionForKey(key), action) << key;
}

TEST(Viewer, FollowsTheNewestTimeUntilPausedThenStaysPut) {
    const EventStore store = pulseTrain();
    Viewer viewer(kOneMs);
    Viewport v = viewer.viewport(kColumns, 100 * ms);
    EXPECT_EQ(v.leftNs, 100 * ms - (kColumns - 1) * ms);
    EXPECT_EQ(viewer.viewport(kColumns, 200 * ms).leftNs, 200 * ms - (kColumns - 1) * ms);
    viewer.act(Action::TogglePause, store, kColumns, 200 * ms);
    EXPECT_FALSE(viewer.following());
    // The record grows; the paused view does not move.
    EXPECT_EQ(viewer.viewport(kColumns, 300 * ms).leftNs, 200 * ms - (kColumns - 1) * ms);
    viewer.act(Action::TogglePause, store, kColumns, 300 * ms);
    EXPECT_TRUE(viewer.following());
    EXPECT_EQ(viewer.viewport(kColumns, 300 * ms).leftNs, 300 * ms - (kColumns - 1) * ms);
}

TEST(Viewer, ZoomsFrom1usTo10sAColumnKeepingTheCursorInItsColumn) {
    const EventStore store = pulseTrain();
    Viewer viewer(kOneMs);
    viewer.act(Action::CursorLeft, store, kColumns, 400 * ms);  // pauses at the newest time
    for (int i = 0; i < 10; ++i) viewer.act(Action::CursorLeft, store, kColumns, 400 * ms);
    const std::int64_t cursor = viewer.cursorNs(400 * ms);
    EXPECT_EQ(cursor, 389 * ms);
    const std::size_t column = viewer.cursorColumn(kColumns, 400 * ms);
    viewer.act(Action::ZoomIn, store, kColumns, 400 * ms);
    EXPECT_EQ(viewer.columnNs(), 500'000);
    EXPECT_EQ(viewer.cursorColumn(kColumns, 400 * ms), column);
    for (int i = 0; i < 30; ++i) viewer.act(Action::ZoomIn, store, kColumns, 400 * ms);
    EXPECT_EQ(viewer.columnNs(), 1'000);
    for (int i = 0; i < 30; ++i) viewer.act(Action::ZoomOut, store, kColumns, 400 * ms);
    EXPECT_EQ(viewer.columnNs(), 10'000'000'000);
    EXPECT_EQ(viewer.cursorNs(400 * ms), cursor);
}

TEST(Viewer, MovesTheCursorFromEdgeToEdgeAndMeasuresThePulseUnderIt) {
    const EventStore store = pulseTrain();
    Viewer viewer(kOneMs);
    viewer.act(Action::Start, store, kColumns, 400 * ms);
    EXPECT_EQ(viewer.cursorNs(400 * ms), 0);
    viewer.act(Action::LaneDown, store, kColumns, 400 * ms);
    viewer.act(Action::LaneDown, store, kColumns, 400 * ms);
    viewer.act(Action::LaneDown, store, kColumns, 400 * ms);
    ASSERT_EQ(viewer.lane(), 3u);  // Pin 13
    viewer.act(Action::NextEdge, store, kColumns, 400 * ms);
    viewer.act(Action::NextEdge, store, kColumns, 400 * ms);
    viewer.act(Action::NextEdge, store, kColumns, 400 * ms);
    EXPECT_EQ(viewer.cursorNs(400 * ms), 8 * ms);
    viewer.act(Action::PreviousEdge, store, kColumns, 400 * ms);
    EXPECT_EQ(viewer.cursorNs(400 * ms), 5 * ms);
    viewer.act(Action::CursorRight, store, kColumns, 400 * ms);
    const Measure low = measureAt(store, 3, viewer.cursorNs(400 * ms));
    EXPECT_EQ(low.high, false);
    EXPECT_EQ(*low.spellToNs - *low.spellFromNs, 3 * ms);
    EXPECT_EQ(low.periodNs, 4 * ms);
    const Measure high = measureAt(store, 3, 8 * ms + ms / 2);
    EXPECT_EQ(high.high, true);
    EXPECT_EQ(*high.spellToNs - *high.spellFromNs, ms);
    EXPECT_EQ(frequencyText(1e9 / static_cast<double>(*high.periodNs)), "250 Hz");
    // The last pulse has no spell after it: its period is measured with the one before.
    EXPECT_EQ(measureAt(store, 3, 401 * ms).periodNs, std::nullopt);
    EXPECT_EQ(measureAt(store, 3, 400 * ms + ms / 2).periodNs, 4 * ms);
    // A line without edges has a level and nothing to measure.
    EXPECT_EQ(measureAt(store, 0, 10 * ms).high, false);
    EXPECT_FALSE(measureAt(store, 0, 10 * ms).spellFromNs);
}

TEST(Viewer, PansHalfAScreenAndFitsTheWholeRecord) {
    const EventStore store = pulseTrain();
    Viewer viewer(kOneMs);
    viewer.act(Action::PanLeft, store, kColumns, 400 * ms);
    EXPECT_FALSE(viewer.following());
    EXPECT_EQ(viewer.viewport(kColumns, 400 * ms).leftNs, 400 * ms - 59 * ms - 30 * ms);
    const std::int64_t cursor = viewer.cursorNs(400 * ms);
    const Viewport v = viewer.viewport(kColumns, 400 * ms);
    EXPECT_GE(cursor, v.leftNs);
    EXPECT_LT(cursor, v.at(kColumns));
    viewer.act(Action::Fit, store, kColumns, 401 * ms);
    const Viewport fit = viewer.viewport(kColumns, 401 * ms);
    EXPECT_LE(fit.leftNs, 0);
    EXPECT_GE(fit.at(kColumns), 401 * ms);
    EXPECT_EQ(fit.columnNs, 10 * ms);  // 401 ms in 60 columns: 6.8 ms, the step above is 10 ms
    viewer.act(Action::Follow, store, kColumns, 401 * ms);
    EXPECT_TRUE(viewer.following());
    EXPECT_EQ(viewer.cursorNs(401 * ms), 401 * ms);
}

}  // namespace
}  // namespace view
