// SPDX-License-Identifier: MIT
// A record made by quorin-watch, in any of its formats, read back line by line as the register
// values to replay and when each came.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "simport/vcd_replay_record.h"

namespace simport {

class CsvRows;
class JsonLine;
struct ColumnLine;

struct ReplayStep {
    std::int64_t atNs = 0;  // after the record's first state
    std::uint8_t value = 0;
};

// The latest "seconds" a record may hold: 10^9 s, about 31.7 years. A replay's deadlines are
// nanoseconds of the monotonic clock in 64 bits; this leaves them room for any uptime under
// 250 years, and no record of quorin-watch comes near it.
inline constexpr std::int64_t kLatestReplayNs = 1'000'000'000'000'000'000;

// The longest line a record may hold, its newline left out. quorin-watch's lines are a few hundred
// bytes; the bound is what keeps a replay's memory fixed whatever the record holds.
inline constexpr std::size_t kLongestRecordLine = 64 * 1024;

// Reads a record in pieces of any size, one line at a time, so that nothing but the line being
// read is kept. Its first non-blank line (after a UTF-8 byte-order mark) says its format:
// - '{': JSON Lines, one object a line. Those whose "kind" is "state", "change", "overflow"
//   (the register at its end) or "window" (a trigger's, the register at its start) are steps:
//   "seconds" (a number from 0 to 10^9, never less than the step before) and "register"
//   ("0xNN"); "header", "gap", "pulses", "trigger", "window_end" and "summary" lines are passed
//   over.
// - a declaration keyword of a value change dump ($date, $version, $timescale, $comment, $scope,
//   $var, $upscope, $enddefinitions), or the "META samplerate: N" line sigrok-cli writes before
//   one: VcdReplayRecord says what it holds.
// - "# quorin-watch": text (readTextLine), or CSV when its first line that is not a comment is
//   the column row, "time,seconds,register,..." (CsvRows), as it is the first line of a CSV record
//   without its note. Their steps' seconds and registers are held to the same rules as JSON
//   Lines'.
// Pin 10's pulses counted by interrupt are passed over in every format: they were not sampled.
// Blank lines are passed over. Anything else is malformed, and named by its line; the first
// malformed line ends the reading.
class ReplayRecordReader {
  public:
    // Takes each step as it is read; false stops the reading there.
    using StepSink = std::function<bool(const ReplayStep&)>;

    explicit ReplayRecordReader(std::string name);
    ~ReplayRecordReader();
    ReplayRecordReader(const ReplayRecordReader&) = delete;
    ReplayRecordReader& operator=(const ReplayRecordReader&) = delete;

    // The record's next bytes: whether the reading goes on or the sink stopped it, or the failure
    // of the first malformed line, "RECORD:LINE: why". Nothing more is read after either: each
    // later call answers the same.
    ReadResult feed(std::string_view bytes, const StepSink& onStep);
    // The record's end: its last line, when it ends without a newline, and the check that the
    // record held a step at all. Answers as feed() does.
    ReadResult finish(const StepSink& onStep);

    std::size_t steps() const { return m_steps; }  // read so far

    // Where the record's marks go (gaps and counted pulses, from JSON Lines and VCD records), with
    // times counted as the steps' are, from the first step; marks before it are passed over, as
    // are those whose times cannot be read (a mark changes no line). None by default: a replay
    // plays states alone, and quorin-view draws the marks too. Set before the first bytes.
    void setMarkSink(MarkSink sink) { m_onMark = std::move(sink); }
    // The latest time the record has reached, counted as the steps' are: its last step's, or later
    // a dump's last time stamp or JSON Lines' summary (the run's end, after its last change).
    // Nothing before the first step.
    std::optional<std::int64_t> reachedNs() const;

  private:
    // Commented: lines of '#' so far, which text and CSV (with its note) both begin with.
    enum class Format { Unknown, Jsonl, Vcd, Commented, Text, Csv };

    ReadResult takeLine(std::string_view line, const StepSink& onStep);
    // Tells the format from the record's first non-blank line.
    ReadResult takeFirstLine(std::string_view line);
    ReadResult takeJsonLine(std::string_view line, const StepSink& onStep);
    // A gap or counted pulses of JSON Lines, for the mark sink.
    void takeJsonMark(const std::string& kind);
    // A mark at the reader's times: from the first step on.
    void mark(RecordMark mark);
    ReadResult takeColumnLine(const ColumnLine& read, const StepSink& onStep);
    // A step from its seconds (a JSON number) and register as written; `what` names the line.
    ReadResult takeStep(std::string_view what, std::string_view seconds,
                        std::optional<std::string_view> reg, const StepSink& onStep);
    // What a VCD line or end read, the failure's words named by the record and line.
    ReadResult takeVcd(ReadResult read);
    // A step at `atNs` since the record's time 0, counted from the first step.
    ReadResult step(std::int64_t atNs, std::uint8_t value, const StepSink& onStep);
    // The failure of the line being read, kept: nothing more is read after it.
    ReadResult refuse(const std::string& why);
    // The same, for the record as a whole.
    ReadResult refuseRecord(const std::string& why);

    std::string m_name;
    MarkSink m_onMark;
    std::unique_ptr<JsonLine> m_json;  // reads each line, reusing its buffers from line to line
    Format m_format = Format::Unknown;
    std::unique_ptr<VcdReplayRecord> m_vcd;  // a value change dump's
    bool m_vcdBegun = false;                 // past sigrok-cli's META lines
    std::unique_ptr<CsvRows> m_csv;          // a CSV record's, once its column row is read
    std::optional<base::Failure> m_failure;  // the first malformed line's
    std::string m_partial;                   // the start of a line whose end has not come yet
    std::size_t m_lineNumber = 0;
    std::size_t m_steps = 0;
    std::int64_t m_firstNs = 0;
    std::int64_t m_lastNs = 0;
    std::optional<std::int64_t> m_summaryNs;  // JSON Lines' summary "seconds", as written
    bool m_stopped = false;
};

// A whole record held in memory, read the same way.
struct ReplayRecord {
    std::vector<ReplayStep> steps;
    std::string error;  // "RECORD:LINE: why" for the first malformed line; empty when read
};
ReplayRecord parseReplayRecord(std::string_view text, const std::string& name);

}  // namespace simport
