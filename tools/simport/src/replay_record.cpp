// SPDX-License-Identifier: MIT
// Reading a quorin-watch JSON Lines record: a small JSON reader for one object a line.
#include "simport/replay_record.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <string_view>

#include "simport/pin_patterns.h"

namespace simport {
namespace {

// A top-level member's value: its text for a number, its characters for a string.
struct Member {
    enum class Type { String, Number, Other } type = Type::Other;
    std::string text;
};

class LineReader {
  public:
    explicit LineReader(std::string_view text) : m_text(text) {}

    // The members of the one object that makes up the line; nothing if it is not exactly one.
    std::optional<std::map<std::string, Member>> object() {
        std::map<std::string, Member> members;
        skipBlanks();
        if (!take('{')) return std::nullopt;
        skipBlanks();
        if (!take('}')) {
            for (;;) {
                skipBlanks();
                std::string key;
                if (!string(key)) return std::nullopt;
                skipBlanks();
                if (!take(':')) return std::nullopt;
                skipBlanks();
                Member member;
                if (!value(member, 0)) return std::nullopt;
                if (!members.emplace(key, member).second) return std::nullopt;  // a key twice
                skipBlanks();
                if (take('}')) break;
                if (!take(',')) return std::nullopt;
            }
        }
        skipBlanks();
        if (m_pos != m_text.size()) return std::nullopt;
        return members;
    }

  private:
    bool take(char c) {
        if (m_pos < m_text.size() && m_text[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }
    void skipBlanks() {
        while (m_pos < m_text.size() &&
               (m_text[m_pos] == ' ' || m_text[m_pos] == '\t' || m_text[m_pos] == '\r'))
            ++m_pos;
    }
    bool word(std::string_view expected) {
        if (m_text.substr(m_pos, expected.size()) != expected) return false;
        m_pos += expected.size();
        return true;
    }
    bool string(std::string& out) {
        if (!take('"')) return false;
        while (m_pos < m_text.size()) {
            const char c = m_text[m_pos++];
            if (c == '"') return true;
            if (static_cast<unsigned char>(c) < 0x20) return false;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (m_pos == m_text.size()) return false;
            const char escaped = m_text[m_pos++];
            if (escaped == 'u') {
                if (m_pos + 4 > m_text.size()) return false;
                for (int i = 0; i < 4; ++i) {
                    if (std::isxdigit(static_cast<unsigned char>(m_text[m_pos + i])) == 0)
                        return false;
                }
                m_pos += 4;
                out += '?';  // no text this reader keeps needs one
            } else if (std::string_view{"\"\\/bfnrt"}.find(escaped) != std::string_view::npos) {
                out += escaped;
            } else {
                return false;
            }
        }
        return false;
    }
    bool digits() {
        const std::size_t start = m_pos;
        while (m_pos < m_text.size() && std::isdigit(static_cast<unsigned char>(m_text[m_pos])))
            ++m_pos;
        return m_pos > start;
    }
    bool number(std::string& out) {
        const std::size_t start = m_pos;
        take('-');
        if (!take('0') && !digits()) return false;
        if (take('.') && !digits()) return false;
        if (take('e') || take('E')) {
            if (!take('+')) take('-');
            if (!digits()) return false;
        }
        out = std::string{m_text.substr(start, m_pos - start)};
        return true;
    }
    bool value(Member& member, int depth) {
        if (depth > 16 || m_pos >= m_text.size()) return false;
        const char c = m_text[m_pos];
        if (c == '"') {
            member.type = Member::Type::String;
            return string(member.text);
        }
        if (c == '-' || std::isdigit(static_cast<unsigned char>(c)) != 0) {
            member.type = Member::Type::Number;
            return number(member.text);
        }
        member.type = Member::Type::Other;
        if (word("true") || word("false") || word("null")) return true;
        if (c == '[' || c == '{') {
            const char close = c == '[' ? ']' : '}';
            ++m_pos;
            skipBlanks();
            if (take(close)) return true;
            for (;;) {
                skipBlanks();
                if (close == '}') {
                    std::string key;
                    if (!string(key)) return false;
                    skipBlanks();
                    if (!take(':')) return false;
                    skipBlanks();
                }
                Member inner;
                if (!value(inner, depth + 1)) return false;
                skipBlanks();
                if (take(close)) return true;
                if (!take(',')) return false;
            }
        }
        return false;
    }

    std::string_view m_text;
    std::size_t m_pos = 0;
};

}  // namespace

ReplayRecord parseReplayRecord(const std::string& text, const std::string& name) {
    ReplayRecord record;
    std::optional<double> first;
    double last = 0;
    std::size_t lineNumber = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string_view line{text.data() + start, end - start};
        start = end + 1;
        ++lineNumber;
        const auto refuse = [&](const std::string& why) {
            record.steps.clear();
            record.error = name + ":" + std::to_string(lineNumber) + ": " + why;
            return record;
        };
        if (line.find_first_not_of(" \t\r") == std::string_view::npos) continue;
        const auto members = LineReader{line}.object();
        if (!members) return refuse("not one JSON object");
        const auto member = [&members](const char* key) -> const Member* {
            const auto found = members->find(key);
            return found == members->end() ? nullptr : &found->second;
        };
        const Member* kind = member("kind");
        if (kind == nullptr || kind->type != Member::Type::String)
            return refuse("no \"kind\" (quorin-watch --format jsonl writes one on every line)");
        if (kind->text == "header" || kind->text == "summary") continue;
        if (kind->text != "state" && kind->text != "change")
            return refuse("unknown kind \"" + kind->text + "\"");
        const Member* seconds = member("seconds");
        if (seconds == nullptr || seconds->type != Member::Type::Number)
            return refuse("a " + kind->text + " without \"seconds\", a number");
        const double at = std::strtod(seconds->text.c_str(), nullptr);
        if (!std::isfinite(at) || at < 0)
            return refuse("\"seconds\" is not a time since the start");
        if (first && at < last) return refuse("\"seconds\" goes back in time");
        const Member* reg = member("register");
        const std::optional<std::uint8_t> value =
            reg != nullptr && reg->type == Member::Type::String ? parseStatusByte(reg->text)
                                                                : std::nullopt;
        if (!value)
            return refuse("a " + kind->text + " without \"register\", a byte such as \"0x58\"");
        if (!first) first = at;
        last = at;
        record.steps.push_back({std::llround((at - *first) * 1e9), *value});
    }
    if (record.steps.empty()) record.error = name + ": holds no state or change to replay";
    return record;
}

}  // namespace simport
