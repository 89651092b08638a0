// SPDX-License-Identifier: MIT
// Drawing the lanes' columns from the store.
#include "view/lanes.h"

#include <iterator>

#include "view/frame.h"

namespace view {
namespace {

// Whether a span of `kind` covers [fromNs, toNs) whole.
bool coveredBy(const std::vector<Span>& spans, RecordEvent::Kind kind, std::int64_t fromNs,
               std::int64_t toNs) {
    for (const Span& span : spans) {
        if (span.kind == kind && span.fromNs <= fromNs && span.toNs >= toNs) return true;
    }
    return false;
}

bool touchedBy(const std::vector<Span>& spans, RecordEvent::Kind kind) {
    for (const Span& span : spans) {
        if (span.kind == kind) return true;
    }
    return false;
}

}  // namespace

LaneColumns renderLanes(const EventStore& store, const Viewport& viewport, std::int64_t newestNs) {
    LaneColumns out;
    for (auto& lane : out.lanes) lane.assign(viewport.columns, Glyph::Blank);
    out.unseen.assign(viewport.columns, Glyph::Blank);
    for (std::size_t column = 0; column < viewport.columns; ++column) {
        const std::int64_t from = viewport.at(column);
        const std::int64_t to = from + viewport.columnNs;
        if (from > newestNs) break;
        const std::vector<Span> spans = store.spans(from, to);
        if (touchedBy(spans, RecordEvent::Kind::Dropped))
            out.unseen[column] = Glyph::Dropped;
        else if (touchedBy(spans, RecordEvent::Kind::Gap))
            out.unseen[column] = Glyph::Gap;
        Glyph whole = Glyph::Blank;
        if (coveredBy(spans, RecordEvent::Kind::Dropped, from, to))
            whole = Glyph::Dropped;
        else if (coveredBy(spans, RecordEvent::Kind::Gap, from, to))
            whole = Glyph::Gap;
        const Stretch stretch = store.stretch(from, to);
        for (std::size_t lane = 0; lane < kLaneCount; ++lane) {
            Glyph& glyph = out.lanes[lane][column];
            if (whole != Glyph::Blank) {
                glyph = whole;
                continue;
            }
            if (!stretch.after) continue;  // before the first state kept
            const bool high = (*stretch.after & laneMask(lane)) != 0;
            const std::uint64_t edges = stretch.edges[lane];
            glyph = edges == 0   ? (high ? Glyph::High : Glyph::Low)
                    : edges == 1 ? (high ? Glyph::Rise : Glyph::Fall)
                                 : Glyph::Narrow;
        }
    }
    return out;
}

// Each glyph's two rows, in the order of Glyph.
struct Rows {
    char32_t upper;
    char32_t lower;
};
constexpr Rows kRows[] = {
    {U' ', U' '},  // Blank
    {U'─', U' '},  // High
    {U' ', U'─'},  // Low
    {U'┌', U'┘'},  // Rise
    {U'┐', U'└'},  // Fall
    {U'│', U'│'},  // Narrow
    {U'░', U'░'},  // Gap
    {U'▒', U'▒'},  // Dropped
};
static_assert(std::size(kRows) == static_cast<std::size_t>(Glyph::Dropped) + 1);

char32_t upperRow(Glyph glyph) { return kRows[static_cast<std::size_t>(glyph)].upper; }
char32_t lowerRow(Glyph glyph) { return kRows[static_cast<std::size_t>(glyph)].lower; }

std::string rowText(const std::vector<Glyph>& glyphs, bool upper) {
    std::string text;
    for (const Glyph glyph : glyphs) appendUtf8(text, upper ? upperRow(glyph) : lowerRow(glyph));
    return text;
}

}  // namespace view
