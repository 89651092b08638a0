// SPDX-License-Identifier: MIT
// Records as numbered messages, and the retained state.
#include "watch/record_messages.h"

namespace watch {

std::string_view recordKind(std::string_view record) {
    constexpr std::string_view kOpening = "{\"kind\":\"";
    if (record.substr(0, kOpening.size()) != kOpening) return {};
    const std::string_view rest = record.substr(kOpening.size());
    return rest.substr(0, rest.find('"'));
}

std::string RecordMessages::message(std::string_view record) {
    std::string out = "{\"seq\":" + std::to_string(++m_sequence);
    // "{}" has no member to follow the number.
    const std::string_view members = record.size() > 2 ? record.substr(1) : std::string_view{"}"};
    if (members != "}") out += ',';
    out += members;
    const std::string_view kind = recordKind(record);
    if (kind == "header") {
        m_header = out;
        m_state.clear();
        m_summary.clear();
    } else if (kind == "state" || kind == "change") {
        m_state = out;
    } else if (kind == "summary") {
        m_summary = out;
    }
    // The sequence number moves with every record, and the state message names it.
    m_stateChanged = true;
    return out;
}

std::string RecordMessages::stateMessage() {
    m_stateChanged = false;
    std::string out = "{\"seq\":" + std::to_string(m_sequence);
    if (!m_header.empty()) out += ",\"header\":" + m_header;
    if (!m_state.empty()) out += ",\"state\":" + m_state;
    if (!m_summary.empty()) out += ",\"summary\":" + m_summary;
    return out + "}";
}

}  // namespace watch
