// SPDX-License-Identifier: MIT
// Laying out the screen.
#include "view/screen.h"

#include <algorithm>
#include <cstdio>

#include "pin_table.h"
#include "view/lanes.h"
#include "view/time_text.h"

namespace view {
namespace {

// The keys most used, in the 80 columns of a usual terminal (--help and the manual list all).
constexpr const char* kHelp =
    "q quit  space pause  +/- zoom  z fit  \u2190\u2192 cursor  PgUp/Dn pan  \u2191\u2193 line  "
    "n/N edge";

// The width of a label in columns (each character of ours takes one).
std::size_t columnsOf(const std::string& utf8) {
    std::size_t n = 0;
    for (const char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// Decimals of a second that show a tick interval of `ns` exactly.
int decimalsFor(std::int64_t ns) {
    int decimals = 9;
    while (decimals > 0 && ns % 10 == 0) {
        ns /= 10;
        --decimals;
    }
    return decimals;
}

// The time axis: ticks at round times, as far apart as their labels need.
void drawAxis(Frame& frame, std::size_t row, const Viewport& viewport, std::size_t cursorColumn) {
    const std::size_t left = kLabelWidth;
    frame.write(row, 0, "time", Role::Label);
    for (std::size_t column = 0; column < viewport.columns; ++column) {
        Cell& cell = frame.at(row, left + column);
        cell.ch = U'─';
        cell.role = Role::Axis;
        cell.reverse = column == cursorColumn;
    }
    const std::int64_t rightNs = viewport.at(viewport.columns);
    std::int64_t tick = 1;
    for (;;) {
        bool fits = false;
        if (tick >= viewport.columnNs) {
            const std::string widest =
                secondsAt(std::max<std::int64_t>(rightNs, 0), decimalsFor(tick));
            fits = tick / viewport.columnNs >= static_cast<std::int64_t>(columnsOf(widest) + 2);
        }
        if (fits || tick > 1'000'000'000'000) break;
        // 1, 2, 5, 10, 20, 50, ...
        const std::int64_t decade = [&] {
            std::int64_t d = 1;
            while (d * 10 <= tick) d *= 10;
            return d;
        }();
        tick = tick == decade ? 2 * decade : tick == 2 * decade ? 5 * decade : 10 * decade;
    }
    std::int64_t at = viewport.leftNs / tick * tick;
    if (at < viewport.leftNs) at += tick;
    for (; at < rightNs; at += tick) {
        if (at < 0) continue;
        const auto column = static_cast<std::size_t>((at - viewport.leftNs) / viewport.columnNs);
        frame.at(row, left + column).ch = U'┬';
        const std::string label = secondsAt(at, decimalsFor(tick));
        if (left + column + columnsOf(label) <= frame.width())
            frame.write(row + 1, left + column, label, Role::Axis);
    }
}

std::string measureText(const EventStore& store, std::size_t lane, std::int64_t atNs) {
    const Measure m = measureAt(store, lane, atNs);
    std::string text = laneName(lane) + ": ";
    if (!m.high) return text + "no state here";
    text += *m.high ? "high" : "low";
    if (m.spellFromNs && m.spellToNs)
        text += " for " + roundedDurationText(*m.spellToNs - *m.spellFromNs);
    else if (m.spellFromNs)
        text += " since " + roundedDurationText(atNs - *m.spellFromNs) + " before";
    else
        text += ", no edge before";
    if (m.periodNs && *m.periodNs > 0) {
        text += ", period " + roundedDurationText(*m.periodNs) + ", " +
                frequencyText(1e9 / static_cast<double>(*m.periodNs));
    }
    return text;
}

// "12.3 MB": bytes in millions, as files are measured.
std::string megabytes(std::uint64_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
    return text;
}

}  // namespace

std::string laneName(std::size_t lane) {
    const PinRow& row = kPinTable[lane];
    return "Pin " + std::to_string(row.pin) + " " + (row.bit == 7 ? "n" : "") + row.line;
}

std::string countText(std::uint64_t count) {
    if (count < 1'000'000) return std::to_string(count);
    char text[16];
    if (count < 1'000'000'000)
        std::snprintf(text, sizeof text, "%.2fM", static_cast<double>(count) / 1e6);
    else
        std::snprintf(text, sizeof text, "%.2fG", static_cast<double>(count) / 1e9);
    return text;
}

Frame composeScreen(const EventStore& store, const Viewer& viewer, const SourceStatus& source,
                    std::size_t width, std::size_t height, std::int64_t newestNs) {
    Frame frame(width, height);
    if (width < kSmallestWidth || height < kSmallestHeight) {
        char text[96];
        std::snprintf(text, sizeof text, "terminal too small (%zux%zu): quorin-view needs %zux%zu",
                      width, height, kSmallestWidth, kSmallestHeight);
        // Folded over the rows there are, so that even a very narrow terminal shows it whole.
        const std::string_view message = text;
        for (std::size_t row = 0, at = 0; row < height && at < message.size(); ++row, at += width)
            frame.write(row, 0, message.substr(at, width), Role::Warning);
        return frame;
    }
    const Viewport viewport = viewer.viewport(width - kLabelWidth, newestNs);
    const std::size_t cursorColumn = viewer.cursorColumn(viewport.columns, newestNs);

    // The status line, and under it what the reading of the record has to say.
    const std::size_t slash = source.name.rfind('/');
    const std::string shortName =
        slash == std::string::npos ? source.name : source.name.substr(slash + 1);
    std::string status = "quorin-view  " + shortName + "  " +
                         (viewer.following() ? "following" : "paused") + "  " +
                         roundedDurationText(viewport.columnNs) + " a column  " +
                         countText(store.states()) + " states";
    if (store.gaps() > 0) status += ", " + countText(store.gaps()) + " gaps";
    if (store.droppedChanges() > 0)
        status += ", " + countText(store.droppedChanges()) + " changes dropped";
    if (store.forgotten() && store.firstNs())
        status += ", kept from " + secondsAt(*store.firstNs(), 3);
    frame.write(0, 0, status, Role::Status);
    if (!source.error.empty())
        frame.write(1, 0, "reading stopped: " + source.error, Role::Warning);
    else if (store.empty())
        frame.write(1, 0, "waiting for the record's first state", Role::Warning);
    else if (source.ended)
        frame.write(1, 0, "end of the record", Role::Label);
    else if (source.caughtUp)
        frame.write(
            1, 0,
            "read to the end of the file (" + megabytes(source.bytes) + "), watching it for more",
            Role::Label);

    // The lanes, two rows each, a blank row between them where the height allows.
    const bool spaced = height >= kSmallestHeight + kLaneCount;
    const LaneColumns lanes = renderLanes(store, viewport, newestNs);
    std::size_t row = 2;
    for (std::size_t lane = 0; lane < kLaneCount; ++lane) {
        frame.write(row, 0, laneName(lane), Role::Label);
        if (lane == viewer.lane()) {
            for (std::size_t c = 0; c + 1 < kLabelWidth; ++c) frame.at(row, c).reverse = true;
        }
        const std::string edges = countText(store.edgeCounts()[lane]) + " edges";
        frame.write(row + 1, kLabelWidth - 1 - std::min(columnsOf(edges), kLabelWidth - 1), edges,
                    Role::Label);
        for (std::size_t c = 0; c < viewport.columns; ++c) {
            const Glyph glyph = lanes.lanes[lane][c];
            const bool unseen = glyph == Glyph::Gap || glyph == Glyph::Dropped;
            for (std::size_t half = 0; half < 2; ++half) {
                Cell& cell = frame.at(row + half, kLabelWidth + c);
                cell.ch = half == 0 ? upperRow(glyph) : lowerRow(glyph);
                cell.role = unseen ? Role::Unseen : Role::Lane;
                cell.lane = static_cast<std::uint8_t>(lane);
                cell.reverse = c == cursorColumn;
            }
        }
        row += spaced ? 3 : 2;
    }

    // What was not seen, however narrow, then the axis.
    frame.write(row, 0, "not seen", Role::Label);
    for (std::size_t c = 0; c < viewport.columns; ++c) {
        Cell& cell = frame.at(row, kLabelWidth + c);
        cell.ch = upperRow(lanes.unseen[c]);
        cell.role = Role::Unseen;
    }
    drawAxis(frame, row + 1, viewport, cursorColumn);

    // The measured lane, the cursor's line and the keys, at the bottom.
    const std::int64_t cursor = viewer.cursorNs(newestNs);
    // Appended piece by piece: chains of temporaries trip GCC 12's -Wrestrict at -O3.
    std::string line = "cursor ";
    line += secondsAt(cursor, 6);
    line += ' ';
    if (const std::optional<std::uint8_t> state = store.stateAt(cursor)) {
        for (std::size_t lane = 0; lane < kLaneCount; ++lane) {
            line += ' ';
            line += std::to_string(kPinTable[lane].pin);
            line += (*state & laneMask(lane)) != 0 ? ":1" : ":0";
        }
    }
    frame.write(height - 3, 0, measureText(store, viewer.lane(), cursor), Role::Label);
    frame.write(height - 2, 0, line, Role::Status);
    frame.write(height - 1, 0, kHelp, Role::Help);
    return frame;
}

}  // namespace view
