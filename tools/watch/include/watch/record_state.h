// SPDX-License-Identifier: MIT
// What the record knows of the five lines as the sampler's events come: the state, when each line
// last changed, and the measurements the summary gives; from each event, the line it makes.
#pragma once

#include <array>
#include <cstdint>
#include <variant>

#include "watch/capture_event.h"
#include "watch/record_lines.h"

namespace watch {

// The line an event makes; nothing (monostate) for those that go to standard error, and for a
// change of bits 0 to 2 alone.
using RecordLine =
    std::variant<std::monostate, StateLine, ChangeLine, GapLine, PulsesLine, OverflowLine>;

class RecordState {
  public:
    RecordLine take(const CaptureEvent& event);

    bool started() const { return m_started; }
    std::uint8_t value() const { return m_value; }  // the register as the record last knew it
    unsigned long long changes() const { return m_changes; }
    const std::array<LineMeasures, 5>& lines() const { return m_lines; }

  private:
    ChangeLine change(std::int64_t atNs, std::uint8_t value, std::uint8_t changed,
                      std::int64_t previousSampleNs);

    bool m_started = false;
    std::uint8_t m_value = 0;
    std::int64_t m_lastChangeNs = 0;  // or the time the record took up from
    bool m_changedSince = false;      // a change came after that time
    unsigned long long m_changes = 0;
    std::array<LineMeasures, 5> m_lines{};
};

}  // namespace watch
