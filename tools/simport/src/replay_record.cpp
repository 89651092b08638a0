// SPDX-License-Identifier: MIT
// Reading a quorin-watch record line by line: which format it is, and the rules that make a step
// of a line in each.
#include "simport/replay_record.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cinttypes>
#include <cstdio>

#include "base/numbers.h"
#include "column_record.h"
#include "json_line.h"
#include "simport/pin_patterns.h"

namespace simport {

namespace {

// Why seconds are no time of a record: before its start, or later than a replay takes.
enum class TimeRefusal { Negative, TooLate };

// A JSON number (its syntax already checked) as whole nanoseconds, rounded to the nearest, read
// digit by digit so that every spelling is exact: 1e10, 10000000000 and 1.0e+10 are one time, and
// no floating point rounds a deadline or overflows on the way to it.
base::Result<std::int64_t, TimeRefusal> secondsToNs(std::string_view number) {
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
    if (first == n) return 0;  // zero, -0 included
    if (minus) return TimeRefusal::Negative;
    const std::int64_t end = static_cast<std::int64_t>(whole.size()) + exponent + 9;
    // end - first digits before the point: 20 or more is at least 10^19 ns.
    if (end - first > 19) return TimeRefusal::TooLate;
    std::uint64_t total = 0;
    for (std::int64_t i = first; i < end; ++i) total = total * 10 + digit(i);
    if (digit(end) >= 5) ++total;
    if (total > static_cast<std::uint64_t>(kLatestReplayNs)) return TimeRefusal::TooLate;
    return static_cast<std::int64_t>(total);
}

// Whole nanoseconds as seconds, as short as they go: 1000000000, 0.25, 0.000000001.
std::string shortestSecondsText(std::int64_t ns) {
    char text[32];
    std::snprintf(text, sizeof text, "%" PRId64 ".%09" PRId64, ns / 1'000'000'000,
                  ns % 1'000'000'000);
    std::string shown = text;
    shown.erase(shown.find_last_not_of('0') + 1);
    if (shown.back() == '.') shown.pop_back();
    return shown;
}

// A value as written in the line, cut short when it is long: one line of error, not a page.
std::string asWritten(std::string_view text) {
    return text.size() <= 40 ? std::string{text} : std::string{text.substr(0, 40)} + "...";
}

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
// What each format's first line begins with: a declaration keyword of a value change dump (or
// the line sigrok-cli writes before its dump), quorin-watch's text header, CSV's column row.
constexpr std::array<std::string_view, 8> kVcdDeclarations{
    "$comment", "$date", "$enddefinitions", "$scope", "$timescale", "$upscope", "$var", "$version"};
constexpr std::string_view kSigrokMeta = "META ";
constexpr std::string_view kTextStart = "# quorin-watch";
constexpr std::string_view kCsvStart = "time,seconds,register,";

}  // namespace

ReplayRecordReader::ReplayRecordReader(std::string name)
    : m_name(std::move(name)), m_json(std::make_unique<JsonLine>()) {}

ReplayRecordReader::~ReplayRecordReader() = default;

ReadResult ReplayRecordReader::refuse(const std::string& why) {
    m_failure = base::failure(m_name + ":" + std::to_string(m_lineNumber) + ": " + why);
    return *m_failure;
}

ReadResult ReplayRecordReader::refuseRecord(const std::string& why) {
    m_failure = base::failure(m_name + ": " + why);
    return *m_failure;
}

ReadResult ReplayRecordReader::feed(std::string_view bytes, const StepSink& onStep) {
    if (m_failure) return *m_failure;
    if (m_stopped) return Reading::Stopped;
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
            return Reading::GoesOn;
        }
        bytes.remove_prefix(newline + 1);
        if (!m_partial.empty()) {
            m_partial.append(line);
            line = m_partial;
        }
        if (ReadResult read = takeLine(line, onStep); !goesOn(read)) return read;
        m_partial.clear();
    }
    return Reading::GoesOn;
}

ReadResult ReplayRecordReader::finish(const StepSink& onStep) {
    if (m_failure) return *m_failure;
    if (m_stopped) return Reading::Stopped;
    if (!m_partial.empty()) {
        if (ReadResult read = takeLine(m_partial, onStep); !goesOn(read)) return read;
    }
    m_partial.clear();
    if (m_vcd) {
        ReadResult read = takeVcd(m_vcd->finish([&](std::int64_t atNs, std::uint8_t value) {
            return goesOn(step(atNs, value, onStep));
        }));
        if (!goesOn(read)) return read;
    }
    if (m_format == Format::Unknown)
        return refuseRecord("the record is empty (it holds no line but blank ones)");
    if (m_steps == 0) return refuseRecord("holds no state or change to replay");
    return Reading::GoesOn;
}

ReadResult ReplayRecordReader::takeVcd(ReadResult read) {
    if (!read) return refuse(read.failure().words);
    return read;
}

ReadResult ReplayRecordReader::step(std::int64_t atNs, std::uint8_t value, const StepSink& onStep) {
    if (m_steps == 0) m_firstNs = atNs;
    m_lastNs = atNs;
    ++m_steps;
    if (onStep({atNs - m_firstNs, value})) return Reading::GoesOn;
    m_stopped = true;
    return Reading::Stopped;
}

ReadResult ReplayRecordReader::takeFirstLine(std::string_view line) {
    using namespace std::string_view_literals;
    if (line.substr(0, 2) == "\xFF\xFE"sv || line.substr(0, 2) == "\xFE\xFF"sv) {
        return refuse("the record is UTF-16 (it begins with a byte-order mark " +
                      std::string{line[0] == '\xFF' ? "FF FE" : "FE FF"} +
                      "); quorin-watch writes UTF-8: convert it, iconv -f UTF-16 -t UTF-8");
    }
    // A VCD declaration keyword, whole: "$date", "$timescale 1 us $end".
    const auto keyword = [&line](std::string_view word) {
        return line.substr(0, word.size()) == word &&
               (line.size() == word.size() || line[word.size()] == ' ' ||
                line[word.size()] == '\t' || line[word.size()] == '\r');
    };
    if (line.front() == '{') {
        m_format = Format::Jsonl;
    } else if (std::any_of(kVcdDeclarations.begin(), kVcdDeclarations.end(), keyword) ||
               line.substr(0, kSigrokMeta.size()) == kSigrokMeta) {
        m_format = Format::Vcd;
        m_vcd = std::make_unique<VcdReplayRecord>();
        if (m_onMark) m_vcd->setMarkSink([this](const RecordMark& m) { mark(m); });
    } else if (line.substr(0, kTextStart.size()) == kTextStart) {
        // Text, or CSV whose note (standard error) came first: the first line that is no comment
        // says which.
        m_format = Format::Commented;
    } else if (line.substr(0, kCsvStart.size()) == kCsvStart) {
        m_format = Format::Csv;
    } else {
        return refuse("not a record of quorin-watch: it begins with '" + asWritten(line) +
                      "', where a record begins with '{' (JSON Lines), a declaration such as "
                      "$date (a value change dump), '" +
                      std::string{kTextStart} + "' (text) or '" + std::string{kCsvStart} +
                      "...' (CSV)");
    }
    return Reading::GoesOn;
}

ReadResult ReplayRecordReader::takeLine(std::string_view line, const StepSink& onStep) {
    ++m_lineNumber;
    // A byte-order mark, as many editors save UTF-8, is no part of the first line.
    if (m_lineNumber == 1 && line.substr(0, kUtf8Mark.size()) == kUtf8Mark)
        line.remove_prefix(kUtf8Mark.size());
    const std::size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return Reading::GoesOn;
    if (m_format == Format::Unknown) {
        if (ReadResult read = takeFirstLine(line.substr(first)); !read) return read;
    }
    if (m_format == Format::Commented && line[first] != '#') {
        m_format = line.substr(first, kCsvStart.size()) == kCsvStart ? Format::Csv : Format::Text;
    }
    switch (m_format) {
        case Format::Unknown:
            break;
        case Format::Commented:
            return Reading::GoesOn;
        case Format::Vcd:
            // sigrok-cli writes its input's sample rate before the dump, "META samplerate: N".
            if (!m_vcdBegun && line.substr(first, kSigrokMeta.size()) == kSigrokMeta)
                return Reading::GoesOn;
            m_vcdBegun = true;
            return takeVcd(
                m_vcd->line(line, m_lineNumber, [&](std::int64_t atNs, std::uint8_t value) {
                    return goesOn(step(atNs, value, onStep));
                }));
        case Format::Jsonl:
            return takeJsonLine(line, onStep);
        case Format::Text:
            return takeColumnLine(readTextLine(line), onStep);
        case Format::Csv:
            if (!m_csv) {
                m_csv = std::make_unique<CsvRows>();
                if (m_csv->readColumnRow(line)) return Reading::GoesOn;
                return refuse("a column row without seconds or register");
            }
            return takeColumnLine(m_csv->readRow(line), onStep);
    }
    return Reading::Stopped;
}

ReadResult ReplayRecordReader::takeJsonLine(std::string_view line, const StepSink& onStep) {
    if (!m_json->read(line)) return refuse("not one JSON object");
    const JsonLine::StepMembers& members = m_json->members();
    using Type = JsonLine::StepMembers::Type;
    const std::string& kind = members.kind.text;
    if (members.kind.type != Type::String)
        return refuse("no \"kind\" (quorin-watch --format jsonl writes one on every line)");
    // A gap says when nothing was seen; it changes no line. Counted pulses were not seen. A
    // trigger's firing and its window's end change no line either.
    if (kind == "gap" || kind == "pulses") {
        if (m_onMark) takeJsonMark(kind);
        return Reading::GoesOn;
    }
    if (kind == "summary" && members.seconds.type == Type::Number) {
        if (const auto endNs = secondsToNs(members.seconds.text)) m_summaryNs = *endNs;
    }
    if (kind == "header" || kind == "summary" || kind == "trigger" || kind == "window_end")
        return Reading::GoesOn;
    // An overflow (the recorder's buffer was full) ends with the register as it then was, a
    // trigger's window begins with it: each a step, the overflow a mark too.
    if (kind == "overflow" && m_onMark) takeJsonMark(kind);
    if (kind != "state" && kind != "change" && kind != "overflow" && kind != "window")
        return refuse("unknown kind \"" + asWritten(kind) + "\"");
    if (members.seconds.type != Type::Number)
        return refuse("a " + kind + " without \"seconds\", a number");
    return takeStep(kind, members.seconds.text,
                    members.reg.type == Type::String
                        ? std::optional{std::string_view{members.reg.text}}
                        : std::nullopt,
                    onStep);
}

std::optional<std::int64_t> ReplayRecordReader::reachedNs() const {
    if (m_steps == 0) return std::nullopt;
    std::int64_t reached = m_lastNs;
    if (m_summaryNs) reached = std::max(reached, *m_summaryNs);
    if (m_vcd) reached = std::max(reached, m_vcd->reachedNs().value_or(reached));
    return reached - m_firstNs;
}

void ReplayRecordReader::mark(RecordMark mark) {
    if (m_steps == 0) return;
    mark.fromNs = std::max<std::int64_t>(mark.fromNs - m_firstNs, 0);
    mark.toNs = std::max(mark.toNs - m_firstNs, mark.fromNs);
    m_onMark(mark);
}

void ReplayRecordReader::takeJsonMark(const std::string& kind) {
    using Type = JsonLine::StepMembers::Type;
    const JsonLine::StepMembers& members = m_json->members();
    if (members.seconds.type != Type::Number || members.previous.type != Type::Number) return;
    const auto to = secondsToNs(members.seconds.text);
    const auto from = secondsToNs(members.previous.text);
    if (!to || !from) return;
    const std::int64_t toNs = *to;
    const std::int64_t fromNs = *from;
    if (kind == "gap") {
        mark({RecordMark::Kind::Gap, fromNs, toNs, 0});
        return;
    }
    const JsonLine::StepMembers::Value& counted =
        kind == "overflow" ? members.dropped : members.count;
    const std::optional<std::uint64_t> count =
        counted.type == Type::Number ? base::parseDigits(counted.text, 10) : std::nullopt;
    if (count) {
        mark({kind == "overflow" ? RecordMark::Kind::Dropped : RecordMark::Kind::Pulses, fromNs,
              toNs, *count});
    }
}

ReadResult ReplayRecordReader::takeColumnLine(const ColumnLine& read, const StepSink& onStep) {
    switch (read.kind) {
        case ColumnLine::Kind::PassedOver:
            return Reading::GoesOn;
        case ColumnLine::Kind::Malformed:
            return refuse(read.why);
        case ColumnLine::Kind::UnknownKind:
            return refuse("unknown kind " + asWritten(read.what));
        case ColumnLine::Kind::Step:
            break;
    }
    if (!isJsonNumber(read.seconds))
        return refuse("\"seconds\" is " + asWritten(read.seconds) + ", not a number");
    return takeStep(read.what, read.seconds, read.reg, onStep);
}

ReadResult ReplayRecordReader::takeStep(std::string_view what, std::string_view seconds,
                                        std::optional<std::string_view> reg,
                                        const StepSink& onStep) {
    const base::Result<std::int64_t, TimeRefusal> time = secondsToNs(seconds);
    if (!time) {
        if (time.failure() == TimeRefusal::Negative)
            return refuse("\"seconds\" is " + asWritten(seconds) +
                          ", before the start (a time since the start is never negative)");
        return refuse("\"seconds\" is " + asWritten(seconds) + ", later than replay takes (" +
                      shortestSecondsText(kLatestReplayNs) + " at most, about 31 years)");
    }
    const std::int64_t atNs = *time;
    if (m_steps > 0 && atNs < m_lastNs)
        return refuse("\"seconds\" is " + asWritten(seconds) + ", before the step before it at " +
                      shortestSecondsText(m_lastNs) + " (a record's times never go back)");
    const std::optional<std::uint8_t> value = reg ? parseStatusByte(*reg) : std::nullopt;
    if (!value) {
        return refuse("a " + std::string{what} + " without \"register\", a byte such as \"0x58\"");
    }
    return step(atNs, *value, onStep);
}

ReplayRecord parseReplayRecord(std::string_view text, const std::string& name) {
    ReplayRecord record;
    ReplayRecordReader reader(name);
    const auto keep = [&record](const ReplayStep& step) {
        record.steps.push_back(step);
        return true;
    };
    ReadResult read = reader.feed(text, keep);
    if (read) read = reader.finish(keep);
    if (!read) {
        record.steps.clear();
        record.error = read.failure().words;
    }
    return record;
}

}  // namespace simport
