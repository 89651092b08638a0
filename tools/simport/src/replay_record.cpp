// SPDX-License-Identifier: MIT
// Reading a quorin-watch JSON Lines record line by line: a small JSON reader for one object a line
// and the rules that make a step of it.
#include "simport/replay_record.h"

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstdio>

#include "simport/pin_patterns.h"

namespace simport {

// Reads one line as exactly one JSON object and keeps the members a step needs. Its buffers live
// from line to line, so that a record of millions of lines costs no allocation a line; it walks
// the line with a plain pointer, which keeps it quick in an unoptimised build too.
class JsonLine {
  public:
    // The top-level members a step is made of: strings as decoded, numbers as written.
    struct StepMembers {
        enum class Type { Missing, String, Number, Other };
        struct Value {
            Type type = Type::Missing;
            std::string text;
        };
        Value kind;
        Value seconds;
        Value reg;
    };

    // False when the line is not exactly one object, or names a top-level key twice.
    bool read(std::string_view line) {
        m_pos = line.data();
        m_end = line.data() + line.size();
        m_keyCount = 0;
        m_members.kind.type = m_members.seconds.type = m_members.reg.type =
            StepMembers::Type::Missing;
        skipBlanks();
        if (!take('{')) return false;
        skipBlanks();
        if (!take('}')) {
            for (;;) {
                skipBlanks();
                if (m_keyCount == m_keys.size()) m_keys.emplace_back();
                std::string& key = m_keys[m_keyCount++];
                if (!string(&key)) return false;
                skipBlanks();
                if (!take(':')) return false;
                skipBlanks();
                StepMembers::Value* kept = key == "kind"       ? &m_members.kind
                                           : key == "seconds"  ? &m_members.seconds
                                           : key == "register" ? &m_members.reg
                                                               : nullptr;
                if (!value(kept, 0)) return false;
                skipBlanks();
                if (take('}')) break;
                if (!take(',')) return false;
            }
        }
        skipBlanks();
        return m_pos == m_end && keysOnce();
    }

    const StepMembers& members() const { return m_members; }

  private:
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }
    bool keysOnce() {
        m_sorted.assign(m_keys.begin(), m_keys.begin() + static_cast<std::ptrdiff_t>(m_keyCount));
        std::sort(m_sorted.begin(), m_sorted.end());
        return std::adjacent_find(m_sorted.begin(), m_sorted.end()) == m_sorted.end();
    }
    bool take(char c) {
        if (m_pos == m_end || *m_pos != c) return false;
        ++m_pos;
        return true;
    }
    void skipBlanks() {
        while (m_pos != m_end && (*m_pos == ' ' || *m_pos == '\t' || *m_pos == '\r')) ++m_pos;
    }
    bool word(std::string_view expected) {
        if (static_cast<std::size_t>(m_end - m_pos) < expected.size() ||
            expected.compare(0, expected.size(), m_pos, expected.size()) != 0)
            return false;
        m_pos += expected.size();
        return true;
    }
    // A string, decoded into `out` unless it is null (a value no step needs is only checked).
    bool string(std::string* out) {
        if (out != nullptr) out->clear();
        if (!take('"')) return false;
        while (m_pos != m_end) {
            const char c = *m_pos++;
            if (c == '"') return true;
            if (static_cast<unsigned char>(c) < 0x20) return false;
            char decoded = c;
            if (c == '\\') {
                if (m_pos == m_end) return false;
                const char escaped = *m_pos++;
                if (escaped == 'u') {
                    unsigned code = 0;
                    for (int i = 0; i < 4; ++i, ++m_pos) {
                        if (m_pos == m_end ||
                            std::isxdigit(static_cast<unsigned char>(*m_pos)) == 0)
                            return false;
                        const char h = *m_pos;
                        code = code * 16 +
                               static_cast<unsigned>(isDigit(h) ? h - '0' : (h | 0x20) - 'a' + 10);
                    }
                    // "\u006bind" is "kind"; no text a step needs is outside ASCII.
                    decoded = code < 0x80 ? static_cast<char>(code) : '?';
                } else if (const auto at = std::string_view{"\"\\/bfnrt"}.find(escaped);
                           at != std::string_view::npos) {
                    decoded = "\"\\/\b\f\n\r\t"[at];
                } else {
                    return false;
                }
            }
            if (out != nullptr) *out += decoded;
        }
        return false;
    }
    bool digits() {
        const char* start = m_pos;
        while (m_pos != m_end && isDigit(*m_pos)) ++m_pos;
        return m_pos != start;
    }
    bool number(std::string* out) {
        const char* start = m_pos;
        take('-');
        if (!take('0') && !digits()) return false;
        if (take('.') && !digits()) return false;
        if (take('e') || take('E')) {
            if (!take('+')) take('-');
            if (!digits()) return false;
        }
        if (out != nullptr) out->assign(start, m_pos);
        return true;
    }
    bool value(StepMembers::Value* kept, int depth) {
        if (depth > 16 || m_pos == m_end) return false;
        const char c = *m_pos;
        std::string* text = kept != nullptr ? &kept->text : nullptr;
        if (c == '"') {
            if (kept != nullptr) kept->type = StepMembers::Type::String;
            return string(text);
        }
        if (c == '-' || isDigit(c)) {
            if (kept != nullptr) kept->type = StepMembers::Type::Number;
            return number(text);
        }
        if (kept != nullptr) kept->type = StepMembers::Type::Other;
        if (word("true") || word("false") || word("null")) return true;
        if (c == '[' || c == '{') {
            const char close = c == '[' ? ']' : '}';
            ++m_pos;
            skipBlanks();
            if (take(close)) return true;
            for (;;) {
                skipBlanks();
                if (close == '}') {
                    if (!string(nullptr)) return false;
                    skipBlanks();
                    if (!take(':')) return false;
                    skipBlanks();
                }
                if (!value(nullptr, depth + 1)) return false;
                skipBlanks();
                if (take(close)) return true;
                if (!take(',')) return false;
            }
        }
        return false;
    }

    const char* m_pos = nullptr;
    const char* m_end = nullptr;
    std::vector<std::string> m_keys;  // the line's top-level keys: the first m_keyCount
    std::size_t m_keyCount = 0;
    std::vector<std::string_view> m_sorted;
    StepMembers m_members;
};

namespace {

enum class TimeReading { Read, Negative, TooLate };

// A JSON number (its syntax already checked) as whole nanoseconds, rounded to the nearest, read
// digit by digit so that every spelling is exact: 1e10, 10000000000 and 1.0e+10 are one time, and
// no floating point rounds a deadline or overflows on the way to it.
TimeReading secondsToNs(std::string_view number, std::int64_t& ns) {
    const bool minus = !number.empty() && number.front() == '-';
    if (minus) number.remove_prefix(1);
    const std::size_t mark = number.find_first_of("eE");
    const std::string_view mantissa = number.substr(0, mark);
    const std::size_t dot = mantissa.find('.');
    const std::string_view whole = mantissa.substr(0, dot);
    const std::string_view fraction =
        dot == std::string_view::npos ? std::string_view{} : mantissa.substr(dot + 1);
    // Past a million either way, an exponent says "far too large" or "zero" all the same.
    std::int64_t exponent = 0;
    if (mark != std::string_view::npos) {
        std::string_view e = number.substr(mark + 1);
        const bool negativeExponent = !e.empty() && e.front() == '-';
        if (!e.empty() && (e.front() == '-' || e.front() == '+')) e.remove_prefix(1);
        for (const char d : e)
            exponent = std::min<std::int64_t>(exponent * 10 + (d - '0'), 1 << 20);
        if (negativeExponent) exponent = -exponent;
    }
    // digit(i): the i-th of the whole and fraction digits run together. Those before index `end`
    // make the whole nanoseconds; the one at `end`, the first below a nanosecond, rounds them.
    const auto n = static_cast<std::int64_t>(whole.size() + fraction.size());
    const auto digit = [&](std::int64_t i) -> unsigned {
        if (i < 0 || i >= n) return 0;
        const auto u = static_cast<std::size_t>(i);
        return static_cast<unsigned>((u < whole.size() ? whole[u] : fraction[u - whole.size()]) -
                                     '0');
    };
    std::int64_t first = 0;
    while (first < n && digit(first) == 0) ++first;
    ns = 0;
    if (first == n) return TimeReading::Read;  // zero, -0 included
    if (minus) return TimeReading::Negative;
    const std::int64_t end = static_cast<std::int64_t>(whole.size()) + exponent + 9;
    // end - first digits before the point: 20 or more is at least 10^19 ns.
    if (end - first > 19) return TimeReading::TooLate;
    std::uint64_t total = 0;
    for (std::int64_t i = first; i < end; ++i) total = total * 10 + digit(i);
    if (digit(end) >= 5) ++total;
    if (total > static_cast<std::uint64_t>(kLatestReplayNs)) return TimeReading::TooLate;
    ns = static_cast<std::int64_t>(total);
    return TimeReading::Read;
}

// Whole nanoseconds as seconds, as short as they go: 1000000000, 0.25, 0.000000001.
std::string secondsText(std::int64_t ns) {
    char text[32];
    std::snprintf(text, sizeof text, "%" PRId64 ".%09" PRId64, ns / 1'000'000'000,
                  ns % 1'000'000'000);
    std::string shown = text;
    shown.erase(shown.find_last_not_of('0') + 1);
    if (shown.back() == '.') shown.pop_back();
    return shown;
}

// A value as written in the line, cut short when it is long: one line of error, not a page.
std::string asWritten(const std::string& text) {
    return text.size() <= 40 ? text : text.substr(0, 40) + "...";
}

}  // namespace

ReplayRecordReader::ReplayRecordReader(std::string name)
    : m_name(std::move(name)), m_json(std::make_unique<JsonLine>()) {}

ReplayRecordReader::~ReplayRecordReader() = default;

bool ReplayRecordReader::refuse(const std::string& why) {
    m_error = m_name + ":" + std::to_string(m_lineNumber) + ": " + why;
    return false;
}

bool ReplayRecordReader::feed(std::string_view bytes, const StepSink& onStep) {
    if (m_stopped || !m_error.empty()) return false;
    const auto tooLong = [this] {
        ++m_lineNumber;
        return refuse("longer than " + std::to_string(kLongestRecordLine) +
                      " bytes (quorin-watch writes lines of a few hundred)");
    };
    while (!bytes.empty()) {
        const std::size_t newline = bytes.find('\n');
        std::string_view line = bytes.substr(0, newline);
        if (m_partial.size() + line.size() > kLongestRecordLine) return tooLong();
        if (newline == std::string_view::npos) {
            m_partial.append(line);
            return true;
        }
        bytes.remove_prefix(newline + 1);
        if (!m_partial.empty()) {
            m_partial.append(line);
            line = m_partial;
        }
        if (!takeLine(line, onStep)) return false;
        m_partial.clear();
    }
    return true;
}

bool ReplayRecordReader::finish(const StepSink& onStep) {
    if (m_stopped || !m_error.empty()) return false;
    if (!m_partial.empty() && !takeLine(m_partial, onStep)) return false;
    m_partial.clear();
    if (m_vcd && !takeVcd(m_vcd->finish([&](std::int64_t atNs, std::uint8_t value) {
            return step(atNs, value, onStep);
        })))
        return false;
    if (m_steps == 0) {
        m_error = m_name + (m_formatKnown ? ": holds no state or change to replay"
                                          : ": is empty (no line but blanks): nothing to replay");
        return false;
    }
    return true;
}

bool ReplayRecordReader::takeVcd(VcdReplayRecord::Read read) {
    switch (read) {
        case VcdReplayRecord::Read::Ok:
            return true;
        case VcdReplayRecord::Read::Malformed:
            return refuse(m_vcd->why());
        case VcdReplayRecord::Read::Stopped:
            m_stopped = true;
            return false;
    }
    return false;
}

bool ReplayRecordReader::step(std::int64_t atNs, std::uint8_t value, const StepSink& onStep) {
    if (m_steps == 0) m_firstNs = atNs;
    m_lastNs = atNs;
    ++m_steps;
    return onStep({atNs - m_firstNs, value});
}

bool ReplayRecordReader::takeLine(std::string_view line, const StepSink& onStep) {
    ++m_lineNumber;
    const std::size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return true;
    if (!m_formatKnown) {
        m_formatKnown = true;
        if (line[first] == '$') m_vcd = std::make_unique<VcdReplayRecord>();
    }
    if (m_vcd) {
        return takeVcd(m_vcd->line(line, [&](std::int64_t atNs, std::uint8_t value) {
            return step(atNs, value, onStep);
        }));
    }
    if (!m_json->read(line)) return refuse("not one JSON object");
    const JsonLine::StepMembers& members = m_json->members();
    using Type = JsonLine::StepMembers::Type;
    const std::string& kind = members.kind.text;
    if (members.kind.type != Type::String)
        return refuse("no \"kind\" (quorin-watch --format jsonl writes one on every line)");
    // A gap says when nothing was seen; it changes no line.
    if (kind == "header" || kind == "summary" || kind == "gap") return true;
    if (kind != "state" && kind != "change")
        return refuse("unknown kind \"" + asWritten(kind) + "\"");
    if (members.seconds.type != Type::Number)
        return refuse("a " + kind + " without \"seconds\", a number");
    const std::string& seconds = members.seconds.text;
    std::int64_t atNs = 0;
    switch (secondsToNs(seconds, atNs)) {
        case TimeReading::Read:
            break;
        case TimeReading::Negative:
            return refuse("\"seconds\" is " + asWritten(seconds) +
                          ", before the start (a time since the start is never negative)");
        case TimeReading::TooLate:
            return refuse("\"seconds\" is " + asWritten(seconds) + ", later than replay takes (" +
                          secondsText(kLatestReplayNs) + " at most, about 31 years)");
    }
    if (m_steps > 0 && atNs < m_lastNs)
        return refuse("\"seconds\" is " + asWritten(seconds) + ", before the step before it at " +
                      secondsText(m_lastNs) + " (a record's times never go back)");
    const std::optional<std::uint8_t> value =
        members.reg.type == Type::String ? parseStatusByte(members.reg.text) : std::nullopt;
    if (!value) return refuse("a " + kind + " without \"register\", a byte such as \"0x58\"");
    if (!step(atNs, *value, onStep)) {
        m_stopped = true;
        return false;
    }
    return true;
}

ReplayRecord parseReplayRecord(std::string_view text, const std::string& name) {
    ReplayRecord record;
    ReplayRecordReader reader(name);
    const auto keep = [&record](const ReplayStep& step) {
        record.steps.push_back(step);
        return true;
    };
    if (!reader.feed(text, keep) || !reader.finish(keep)) {
        record.steps.clear();
        record.error = reader.error();
    }
    return record;
}

}  // namespace simport
