// SPDX-License-Identifier: MIT
// The view's steering and the cursor's measures.
#include "view/viewer.h"

#include <algorithm>

#include "view/time_text.h"

namespace view {
namespace {

// `ns` down to a whole number of columns of `columnNs`, so that each column's stretch stays the
// same from one drawing to the next.
std::int64_t alignDown(std::int64_t ns, std::int64_t columnNs) {
    std::int64_t aligned = ns / columnNs * columnNs;
    if (aligned > ns) aligned -= columnNs;
    return aligned;
}

std::int64_t span(std::size_t columns, std::int64_t columnNs) {
    return static_cast<std::int64_t>(columns) * columnNs;
}

}  // namespace

Viewer::Viewer(std::size_t zoomStep) : m_zoom(std::min(zoomStep, kZoomStepCount - 1)) {}

std::int64_t Viewer::columnNs() const { return kZoomSteps[m_zoom]; }

Viewport Viewer::viewport(std::size_t columns, std::int64_t newestNs) const {
    Viewport viewport;
    viewport.columnNs = columnNs();
    viewport.columns = columns;
    if (m_following) {
        const std::int64_t right = alignDown(newestNs, viewport.columnNs);
        viewport.leftNs = right - span(columns > 0 ? columns - 1 : 0, viewport.columnNs);
    } else {
        viewport.leftNs = m_leftNs;
    }
    return viewport;
}

std::size_t Viewer::cursorColumn(std::size_t columns, std::int64_t newestNs) const {
    const Viewport v = viewport(columns, newestNs);
    const std::int64_t offset = cursorNs(newestNs) - v.leftNs;
    if (offset < 0 || columns == 0) return 0;
    return std::min(static_cast<std::size_t>(offset / v.columnNs), columns - 1);
}

void Viewer::pause(std::size_t columns, std::int64_t newestNs) {
    if (!m_following) return;
    m_leftNs = viewport(columns, newestNs).leftNs;
    if (!m_cursorNs) m_cursorNs = newestNs;
    m_following = false;
}

void Viewer::keepCursorInside(std::size_t columns) {
    if (!m_cursorNs) return;
    const std::int64_t right = m_leftNs + span(columns, columnNs());
    if (*m_cursorNs < m_leftNs || *m_cursorNs >= right)
        m_cursorNs = m_leftNs + span(columns / 2, columnNs());
}

void Viewer::moveCursorTo(std::int64_t atNs, std::size_t columns) {
    m_cursorNs = atNs;
    const std::int64_t w = columnNs();
    if (atNs < m_leftNs) m_leftNs = alignDown(atNs, w);
    if (atNs >= m_leftNs + span(columns, w)) m_leftNs = alignDown(atNs, w) - span(columns - 1, w);
}

void Viewer::act(Action action, const EventStore& store, std::size_t columns,
                 std::int64_t newestNs) {
    if (columns == 0) columns = 1;
    const std::int64_t w = columnNs();
    switch (action) {
        case Action::Quit:
            return;
        case Action::TogglePause:
            if (m_following) {
                pause(columns, newestNs);
            } else {
                m_following = true;
                m_cursorNs.reset();
            }
            return;
        case Action::Follow:
            m_following = true;
            m_cursorNs.reset();
            return;
        case Action::ZoomIn:
        case Action::ZoomOut:
        case Action::Fit: {
            const std::size_t column = cursorColumn(columns, newestNs);
            const std::int64_t cursor = cursorNs(newestNs);
            if (action == Action::ZoomIn && m_zoom > 0) --m_zoom;
            if (action == Action::ZoomOut && m_zoom + 1 < kZoomStepCount) ++m_zoom;
            if (action == Action::Fit) {
                const std::int64_t first = store.firstNs().value_or(0);
                const std::int64_t length = std::max<std::int64_t>(newestNs - first, 1);
                m_zoom =
                    zoomStepFor((length + static_cast<std::int64_t>(columns) - 2) /
                                static_cast<std::int64_t>(std::max<std::size_t>(columns - 1, 1)));
                m_following = false;
                m_leftNs = alignDown(first, columnNs());
                m_cursorNs = first;
                return;
            }
            if (!m_following) {
                // The cursor's time stays in its column.
                m_leftNs = alignDown(cursor, columnNs()) - span(column, columnNs());
            }
            return;
        }
        case Action::CursorLeft:
        case Action::CursorRight:
            pause(columns, newestNs);
            moveCursorTo(*m_cursorNs + (action == Action::CursorLeft ? -w : w), columns);
            return;
        case Action::PanLeft:
        case Action::PanRight:
            pause(columns, newestNs);
            m_leftNs += (action == Action::PanLeft ? -1 : 1) *
                        span(std::max<std::size_t>(columns / 2, 1), w);
            keepCursorInside(columns);
            return;
        case Action::LaneUp:
            m_lane = m_lane == 0 ? kLaneCount - 1 : m_lane - 1;
            return;
        case Action::LaneDown:
            m_lane = (m_lane + 1) % kLaneCount;
            return;
        case Action::PreviousEdge:
        case Action::NextEdge: {
            const std::int64_t cursor = cursorNs(newestNs);
            const std::optional<std::int64_t> edge = action == Action::NextEdge
                                                         ? store.edgeAfter(m_lane, cursor)
                                                         : store.edgeAtOrBefore(m_lane, cursor - 1);
            if (!edge) return;
            pause(columns, newestNs);
            moveCursorTo(*edge, columns);
            return;
        }
        case Action::Start: {
            const std::optional<std::int64_t> first = store.firstNs();
            if (!first) return;
            m_following = false;
            m_leftNs = alignDown(*first, w);
            m_cursorNs = *first;
            return;
        }
    }
}

Measure measureAt(const EventStore& store, std::size_t lane, std::int64_t atNs) {
    Measure measure;
    if (const std::optional<std::uint8_t> state = store.stateAt(atNs))
        measure.high = (*state & laneMask(lane)) != 0;
    measure.spellFromNs = store.edgeAtOrBefore(lane, atNs);
    measure.spellToNs = store.edgeAfter(lane, atNs);
    // A period is two spells: this one and the one after it, or else the one before it.
    if (measure.spellFromNs && measure.spellToNs) {
        if (const auto after = store.edgeAfter(lane, *measure.spellToNs))
            measure.periodNs = *after - *measure.spellFromNs;
        else if (const auto before = store.edgeAtOrBefore(lane, *measure.spellFromNs - 1))
            measure.periodNs = *measure.spellToNs - *before;
    }
    return measure;
}

}  // namespace view
