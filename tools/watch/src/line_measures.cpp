// SPDX-License-Identifier: MIT
// A line's spell widths, and its edges a second.
#include "watch/line_measures.h"

#include <algorithm>

namespace watch {

void SpellWidths::add(std::int64_t ns) {
    if (!m_widths) m_widths = std::make_unique<WidthHistogram>();
    m_widths->add(ns);
    m_shortest = m_count == 0 ? ns : std::min(m_shortest, ns);
    m_longest = std::max(m_longest, ns);
    ++m_count;
}

std::int64_t SpellWidths::median() const {
    if (!m_widths) return 0;
    // Never outside what was measured, which the table's bucket middle could be for few spells.
    return std::clamp(m_widths->quantile(0.5), m_shortest, m_longest);
}

double edgesPerSecond(const LineMeasures& line, std::int64_t elapsedNs) {
    if (elapsedNs <= 0) return 0;
    return static_cast<double>(line.changes) * 1e9 / static_cast<double>(elapsedNs);
}

}  // namespace watch
