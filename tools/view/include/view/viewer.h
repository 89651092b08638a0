// SPDX-License-Identifier: MIT
// What the user steers: follow or pause, the zoom, the place in time, the cursor and the lane it
// measures; each key's effect on them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "view/event_store.h"
#include "view/lanes.h"

namespace view {

enum class Action {
    Quit,
    TogglePause,  // following stops where it is, or starts again
    Follow,       // the newest time at the right edge
    ZoomIn,       // a column covers less time (the cursor's time keeps its column)
    ZoomOut,
    Fit,         // the whole record kept on one screen
    CursorLeft,  // one column
    CursorRight,
    PanLeft,  // half a screen
    PanRight,
    LaneUp,  // the lane the cursor measures
    LaneDown,
    PreviousEdge,  // the cursor to the measured lane's edge before it
    NextEdge,
    Start,  // the first state kept
};

// The lanes' place in time and the cursor. While following, the newest time is in the rightmost
// column and the cursor, unless placed, stands there too; any move of the cursor or of the view
// pauses the following, so that what is looked at stays put while the record grows.
class Viewer {
  public:
    explicit Viewer(std::size_t zoomStep);

    void act(Action action, const EventStore& store, std::size_t columns, std::int64_t newestNs);

    Viewport viewport(std::size_t columns, std::int64_t newestNs) const;
    std::int64_t cursorNs(std::int64_t newestNs) const { return m_cursorNs.value_or(newestNs); }
    // The cursor's column in the viewport.
    std::size_t cursorColumn(std::size_t columns, std::int64_t newestNs) const;
    bool following() const { return m_following; }
    std::size_t lane() const { return m_lane; }
    std::int64_t columnNs() const;

  private:
    void pause(std::size_t columns, std::int64_t newestNs);
    // The cursor back inside the view when a pan or a zoom left it outside.
    void keepCursorInside(std::size_t columns);
    void moveCursorTo(std::int64_t atNs, std::size_t columns);

    std::size_t m_zoom;
    bool m_following = true;
    std::int64_t m_leftNs = 0;  // while paused, a whole number of columns
    std::optional<std::int64_t> m_cursorNs;
    std::size_t m_lane = 0;
};

// What the cursor line tells of the measured lane: the spell under the cursor (from its edge
// before to its edge after) and the period of the two spells around it.
struct Measure {
    std::optional<bool> high;  // the level at the cursor
    std::optional<std::int64_t> spellFromNs;
    std::optional<std::int64_t> spellToNs;
    std::optional<std::int64_t> periodNs;
};
Measure measureAt(const EventStore& store, std::size_t lane, std::int64_t atNs);

}  // namespace view
