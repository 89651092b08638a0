// SPDX-License-Identifier: MIT
// What a record becomes on an MQTT broker: each JSON Lines record a message with a sequence
// number, and the retained state message that tells a new subscriber the port and its lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace watch {

// The record's kind ("header", "change", ...): the value of its first member when that is
// "kind", as the watch writes every record; else empty.
std::string_view recordKind(std::string_view record);

class RecordMessages {
  public:
    // `record` is one JSON Lines record as the watch writes it (one object, "kind" its first
    // member, no newline). The message is that object with "seq" first: 1 for the first record of
    // the run, one more for each record after it, so that a subscriber tells a repeat (a number
    // seen before) from a loss (a number skipped).
    std::string message(std::string_view record);

    // Whether the state message changed since it was last taken.
    bool stateChanged() const { return m_stateChanged; }
    // {"seq":N,"header":{...},"state":{...}}: the newest sequence number given, the header's
    // message, and the message of the newest record that holds the lines (the state at the start,
    // then each change); "summary" joins them once the run has ended. Members not seen yet are
    // left out.
    std::string stateMessage();
    bool hasState() const { return !m_header.empty(); }

    std::uint64_t lastSequence() const { return m_sequence; }

  private:
    std::uint64_t m_sequence = 0;
    std::string m_header;
    std::string m_state;
    std::string m_summary;
    bool m_stateChanged = false;
};

}  // namespace watch
