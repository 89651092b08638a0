// SPDX-License-Identifier: MIT
// What the summary measures on each of the five lines: its changes, and its high and low pulses
// (whole spells between two changes) with their shortest, median and longest widths.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "watch/interval_histogram.h"

namespace watch {

// The widths of a line's spells at one level. The shortest and longest exact, the median within
// 1.6 % (watch/interval_histogram.h), its table taken with the first spell only: a line that never
// changes costs nothing.
class SpellWidths {
  public:
    void add(std::int64_t ns);
    unsigned long long count() const { return m_count; }
    std::int64_t shortest() const { return m_shortest; }
    std::int64_t longest() const { return m_longest; }
    std::int64_t median() const;

  private:
    unsigned long long m_count = 0;
    std::int64_t m_shortest = 0;
    std::int64_t m_longest = 0;
    std::unique_ptr<WidthHistogram> m_widths;
};

struct LineMeasures {
    unsigned long long changes = 0;  // edges recorded
    std::optional<std::int64_t> lastChangeNs;
    SpellWidths high;  // at the line's level: pin 11 (Busy) is high while bit 7 reads 0
    SpellWidths low;
};

// Edges a second over the run: 0 for a run of no length.
double edgesPerSecond(const LineMeasures& line, std::int64_t elapsedNs);

}  // namespace watch
