// SPDX-License-Identifier: MIT
// One line of a JSON Lines record read as exactly one JSON object, keeping the members a replay
// step needs; and the JSON number syntax, which the other formats' seconds are read by too.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace simport {

inline bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// The end of the JSON number that starts at `pos` ("-0.5e+3": a sign, no leading zero, a
// fraction and an exponent each with digits), or null when none starts there.
inline const char* jsonNumberEnd(const char* pos, const char* end) {
    const auto take = [&](char c) {
        if (pos == end || *pos != c) return false;
        ++pos;
        return true;
    };
    const auto digits = [&] {
        const char* start = pos;
        while (pos != end && isAsciiDigit(*pos)) ++pos;
        return pos != start;
    };
    take('-');
    if (!take('0') && !digits()) return nullptr;
    if (take('.') && !digits()) return nullptr;
    if (take('e') || take('E')) {
        if (!take('+')) take('-');
        if (!digits()) return nullptr;
    }
    return pos;
}

// The whole of `text` is one JSON number.
inline bool isJsonNumber(std::string_view text) {
    return !text.empty() &&
           jsonNumberEnd(text.data(), text.data() + text.size()) == text.data() + text.size();
}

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
        // A mark's too: a gap's, counted pulses' or an overflow's start, and the pulses' count,
        // the changes an overflow dropped.
        Value previous;  // previous_sample_seconds
        Value count;
        Value dropped;  // changes_dropped
    };

    // False when the line is not exactly one object, or names a top-level key twice.
    bool read(std::string_view line) {
        m_pos = line.data();
        m_end = line.data() + line.size();
        m_keyCount = 0;
        m_members.kind.type = m_members.seconds.type = m_members.reg.type =
            m_members.previous.type = m_members.count.type = m_members.dropped.type =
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
                StepMembers::Value* kept = key == "kind"                      ? &m_members.kind
                                           : key == "seconds"                 ? &m_members.seconds
                                           : key == "register"                ? &m_members.reg
                                           : key == "previous_sample_seconds" ? &m_members.previous
                                           : key == "count"                   ? &m_members.count
                                           : key == "changes_dropped"         ? &m_members.dropped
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
                        code = code * 16 + static_cast<unsigned>(
                                               isAsciiDigit(h) ? h - '0' : (h | 0x20) - 'a' + 10);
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
    bool number(std::string* out) {
        const char* start = m_pos;
        m_pos = jsonNumberEnd(m_pos, m_end);
        if (m_pos == nullptr) return false;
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
        if (c == '-' || isAsciiDigit(c)) {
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

}  // namespace simport
