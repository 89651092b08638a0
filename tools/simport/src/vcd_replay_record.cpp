// SPDX-License-Identifier: MIT
// Reading a VCD record's wires back as the status register's states.
#include "simport/vcd_replay_record.h"

#include <algorithm>
#include <array>

#include "simport/replay_record.h"

namespace simport {
namespace {

using Role = VcdReplayRecord::Role;

struct WireName {
    const char* name;
    std::uint8_t mask;  // 0 for a mark
    bool inverted;
    Role role;
};
// The pins' wires, then the marks quorin-watch writes beside them (watch/vcd_record.h).
constexpr std::array<WireName, 11> kWireNames{{
    {"pin10_nAck", 0x40, false, Role::Pin},
    {"pin11_nBusy", 0x80, false, Role::Pin},
    {"pin11_Busy", 0x80, true, Role::Pin},
    {"pin12_PError", 0x20, false, Role::Pin},
    {"pin13_Select", 0x10, false, Role::Pin},
    {"pin15_nFault", 0x08, false, Role::Pin},
    {"gap", 0, false, Role::Gap},
    {"overflow", 0, false, Role::Overflow},
    {"window", 0, false, Role::Window},
    {"trigger", 0, false, Role::Trigger},
    {"pin10_counted", 0, false, Role::Counted},
}};
constexpr const char* kWireList =
    "pin10_nAck, pin11_nBusy or pin11_Busy, pin12_PError, pin13_Select, pin15_nFault, and the "
    "marks gap, overflow, pin10_counted, window and trigger";

bool isValueBlock(std::string_view word) {
    return word == "$dumpvars" || word == "$dumpall" || word == "$dumpon" || word == "$dumpoff";
}

// "123" as a whole number no larger than `largest`; nothing for anything else.
std::optional<std::int64_t> wholeNumber(std::string_view digits, std::int64_t largest) {
    if (digits.empty()) return std::nullopt;
    std::int64_t number = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        if (number > (largest - (c - '0')) / 10) return std::nullopt;
        number = number * 10 + (c - '0');
    }
    return number;
}

// "1 us", "10ns", "100 ms": a tick in nanoseconds; nothing for ps, fs or anything malformed.
std::optional<std::int64_t> tickOf(const std::string& text) {
    const std::size_t unitAt = text.find_first_not_of("0123456789");
    if (unitAt == std::string::npos) return std::nullopt;
    const std::string number = text.substr(0, unitAt);
    const std::string unit = text.substr(unitAt);
    if (number != "1" && number != "10" && number != "100") return std::nullopt;
    const std::int64_t factor = std::stoll(number);
    if (unit == "s") return factor * 1'000'000'000;
    if (unit == "ms") return factor * 1'000'000;
    if (unit == "us") return factor * 1'000;
    if (unit == "ns") return factor;
    return std::nullopt;
}

std::string cut(std::string_view word) {
    return std::string{word.size() <= 40 ? word : word.substr(0, 40)} +
           (word.size() <= 40 ? "" : "...");
}

// 'word', as written, cut short when long (appended piece by piece for the same reason as below).
std::string quoted(std::string_view word) {
    std::string text = "'";
    text += cut(word);
    text += '\'';
    return text;
}

// "#123": a time stamp as written, cut short when long. Appended piece by piece: "#" + a string
// trips GCC 12's -Wrestrict at -O3.
std::string stampText(std::string_view digits) {
    std::string text = "#";
    text += cut(digits);
    return text;
}

}  // namespace

VcdReplayRecord::Read VcdReplayRecord::line(std::string_view line, std::size_t number,
                                            const StateSink& onState) {
    m_lineNumber = number;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t start = line.find_first_not_of(" \t\r", at);
        if (start == std::string_view::npos) break;
        std::size_t end = line.find_first_of(" \t\r", start);
        if (end == std::string_view::npos) end = line.size();
        if (const Read read = token(line.substr(start, end - start), onState); !goesOn(read))
            return read;
        at = end;
    }
    return Reading::GoesOn;
}

VcdReplayRecord::Read VcdReplayRecord::token(std::string_view word, const StateSink& onState) {
    if (!m_block.empty()) {
        if (word == "$end") return endOfBlock();
        if (m_block == "$comment" || m_block == "$date" || m_block == "$version")
            return Reading::GoesOn;
        m_blockBytes += word.size() + 1;
        if (m_blockBytes > kLongestRecordLine) {
            return base::failure("the " + cut(m_block) + " begun on line " +
                                 std::to_string(m_blockLine) + " runs past " +
                                 std::to_string(kLongestRecordLine) +
                                 " bytes without its $end (a declaration is a few words)");
        }
        // Only these are read; the words of any other are counted, not kept.
        if (m_block == "$var" || m_block == "$timescale") m_blockWords.emplace_back(word);
        return Reading::GoesOn;
    }
    if (m_inValues && word == "$end") {
        m_inValues = false;
        return Reading::GoesOn;
    }
    if (word == "$comment" || (!m_definitionsEnded && word.front() == '$')) {
        if (word == "$end") return base::failure("$end with nothing open before it");
        m_block = word;
        m_blockLine = m_lineNumber;
        m_blockBytes = 0;
        m_blockWords.clear();
        return Reading::GoesOn;
    }
    if (!m_definitionsEnded)
        return base::failure(quoted(word) +
                             " before $enddefinitions (a VCD record declares first)");
    if (isValueBlock(word)) {
        m_inValues = true;
        return Reading::GoesOn;
    }
    if (word.front() == '#') return stamp(word.substr(1), onState);
    return value(word);
}

VcdReplayRecord::Read VcdReplayRecord::endOfBlock() {
    const std::string block = std::move(m_block);
    m_block.clear();
    if (block == "$timescale") {
        std::string text;
        for (const std::string& word : m_blockWords) text += word;
        m_tickNs = tickOf(text);
        if (!m_tickNs)
            return base::failure("$timescale " + cut(text) +
                                 ": a replay takes 1, 10 or 100 s, ms, us or ns a tick");
    } else if (block == "$var") {
        if (m_blockWords.size() < 4)
            return base::failure("a $var without type, width, code and name");
        const std::string& code = m_blockWords[2];
        const std::string& name = m_blockWords[3];
        if (m_blockWords[1] != "1")
            return base::failure("the wire " + cut(name) + " is " + cut(m_blockWords[1]) +
                                 " bits wide, not 1");
        const WireName* known = nullptr;
        for (const WireName& wire : kWireNames) {
            if (name == wire.name) known = &wire;
        }
        if (known == nullptr)
            return base::failure("a wire named " + cut(name) +
                                 ", which is none of quorin-watch's (" + kWireList + ")");
        for (const Wire& wire : m_wires) {
            const bool samePin = known->role == Role::Pin && wire.mask == known->mask;
            const bool sameMark = known->role != Role::Pin && wire.role == known->role;
            if (samePin || sameMark || wire.id == code)
                return base::failure("the wire " + cut(name) +
                                     " repeats a pin or a code declared before");
        }
        m_wires.push_back({code, name, known->mask, known->inverted, known->role, std::nullopt});
    } else if (block == "$enddefinitions") {
        if (!m_tickNs) return base::failure("$enddefinitions before any $timescale");
        const auto pins = std::count_if(m_wires.begin(), m_wires.end(),
                                        [](const Wire& wire) { return wire.role == Role::Pin; });
        if (pins != 5)
            return base::failure("$enddefinitions after " + std::to_string(pins) +
                                 " of the five pins' wires (" + kWireList + ")");
        m_definitionsEnded = true;
    }
    return Reading::GoesOn;
}

VcdReplayRecord::Read VcdReplayRecord::stamp(std::string_view digits, const StateSink& onState) {
    const std::optional<std::int64_t> ticks = wholeNumber(digits, kLatestReplayNs / *m_tickNs);
    if (!ticks) {
        if (!digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos)
            return base::failure(
                stampText(digits) +
                " is later than replay takes (1000000000 s at most, about 31 years)");
        return base::failure(quoted(std::string{"#"}.append(digits)) + " is not a time stamp");
    }
    if (m_stampOpen && *ticks < m_nowTicks)
        return base::failure(stampText(digits) + " comes after " +
                             stampText(std::to_string(m_nowTicks)) +
                             " (a record's times never go back)");
    if (m_stampOpen) {
        if (const Read read = emit(onState); !goesOn(read)) return read;
    }
    m_nowTicks = *ticks;
    m_stampOpen = true;
    return Reading::GoesOn;
}

VcdReplayRecord::Read VcdReplayRecord::value(std::string_view word) {
    const char level = word.front();
    const std::string_view code = word.substr(1);
    if (level != '0' && level != '1') {
        if (level == 'x' || level == 'X' || level == 'z' || level == 'Z')
            return base::failure(quoted(word) + ": an unknown level; a replay needs 0 or 1");
        return base::failure(quoted(word) + " is neither a time stamp nor a wire's 0 or 1");
    }
    for (Wire& wire : m_wires) {
        if (wire.id == code) {
            wire.high = level == '1';
            // Values before the first stamp are the state at time 0.
            m_stampOpen = true;
            return Reading::GoesOn;
        }
    }
    return base::failure(quoted(word) + " names no declared wire");
}

void VcdReplayRecord::takeMarks() {
    bool gap = false;
    bool dropped = false;
    bool counted = false;
    std::optional<bool> pin10;
    for (const Wire& wire : m_wires) {
        if (wire.role == Role::Gap) gap = wire.high.value_or(false);
        if (wire.role == Role::Overflow) dropped = wire.high.value_or(false);
        if (wire.role == Role::Counted) counted = wire.high.value_or(false);
        if (wire.role == Role::Pin && wire.mask == 0x40) pin10 = wire.high;
    }
    const std::int64_t tick = *m_tickNs;
    if (gap && !m_gapOpen) m_gapFromTicks = m_nowTicks;
    if (!gap && m_gapOpen)
        m_onMark({RecordMark::Kind::Gap, m_gapFromTicks * tick, m_nowTicks * tick, 0});
    m_gapOpen = gap;
    // An overflow's count is in the other formats only: the dump says when, not how many.
    if (dropped && !m_droppedOpen) m_droppedFromTicks = m_nowTicks;
    if (!dropped && m_droppedOpen)
        m_onMark({RecordMark::Kind::Dropped, m_droppedFromTicks * tick, m_nowTicks * tick, 0});
    m_droppedOpen = dropped;
    // Pin 10's changes at the stamps where the counted mark is 1, or falls: the first drawn change
    // shares its stamp with the mark's rise, the last with its fall.
    if (counted && !m_countedOpen) m_countedFromTicks = m_nowTicks;
    if (pin10 && m_pin10AtLastStamp && *pin10 != *m_pin10AtLastStamp && (counted || m_countedOpen))
        ++m_countedChanges;
    if (!counted && m_countedOpen) {
        m_onMark({RecordMark::Kind::Pulses, m_countedFromTicks * tick, m_nowTicks * tick,
                  m_countedChanges / 2});
        m_countedChanges = 0;
    }
    m_countedOpen = counted;
    m_pin10AtLastStamp = pin10;
}

std::optional<std::int64_t> VcdReplayRecord::reachedNs() const {
    if (!m_stampOpen || !m_tickNs) return std::nullopt;
    return m_nowTicks * *m_tickNs;
}

VcdReplayRecord::Read VcdReplayRecord::emit(const StateSink& onState) {
    if (m_onMark) takeMarks();
    std::uint8_t state = 0;
    for (const Wire& wire : m_wires) {
        // Pulses counted by interrupt are drawn, not sampled: no state is replayed inside them,
        // and pin 10 is back where it was when they end. A gap changes no line.
        if (wire.role == Role::Counted && wire.high.value_or(false)) return Reading::GoesOn;
        if (wire.role != Role::Pin) continue;
        if (!wire.high)
            return base::failure("the state at " + stampText(std::to_string(m_nowTicks)) +
                                 " gives no value to the wire " + wire.name);
        if (*wire.high != wire.inverted) state = static_cast<std::uint8_t>(state | wire.mask);
    }
    if (m_lastState == state) return Reading::GoesOn;
    m_lastState = state;
    return onState(m_nowTicks * *m_tickNs, state) ? Reading::GoesOn : Reading::Stopped;
}

VcdReplayRecord::Read VcdReplayRecord::finish(const StateSink& onState) {
    if (!m_block.empty()) {
        return base::failure("the record ends inside " + cut(m_block) + ", begun on line " +
                             std::to_string(m_blockLine) + ", with no $end");
    }
    if (!m_definitionsEnded) return base::failure("the record ends before $enddefinitions");
    return m_stampOpen ? emit(onState) : Reading::GoesOn;
}

}  // namespace simport
