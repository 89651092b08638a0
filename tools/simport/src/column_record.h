// SPDX-License-Identifier: MIT
// A line of a text or CSV record made by quorin-watch, as what a replay needs of it: whether it is
// a step, and its seconds and register as written.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace simport {

struct ColumnLine {
    enum class Kind {
        PassedOver,   // a header, gap, pulses or summary line
        Step,         // `seconds` and `reg` as written (not yet checked)
        UnknownKind,  // a CSV row whose kind cell, `what`, is none of quorin-watch's
        Malformed,    // `why` says how
    };
    Kind kind = Kind::PassedOver;
    std::string_view what;  // "state", "change" or "line": what a refusal calls the line
    std::string_view seconds;
    std::string_view reg;
    std::string why;
};

// A line of `--format text`: lines that begin with '#' (the header, gaps, the summary) and Pin 10's
// pulses ("TIME SECONDS  Pin 10: 3 pulses between samples") are passed over; any other line is a
// step whose second and third columns are its seconds and register.
ColumnLine readTextLine(std::string_view line);

// The rows of `--format csv`, read by the names of the first row's columns.
class CsvRows {
  public:
    // The column row: false when it lacks seconds or register.
    bool readColumnRow(std::string_view line);
    // A row after it. Lines that begin with '#' (the note and the summary, when standard error went
    // into the record too) are passed over. The kind, the last column, says what a row is: state
    // and change are steps, gap and pulses passed over; a record made before the kind column
    // was written tells a gap by its empty register and the pulses by "pulses" in it.
    ColumnLine readRow(std::string_view line) const;

  private:
    std::size_t m_columns = 0;
    std::size_t m_seconds = 0;
    std::size_t m_register = 0;
    std::optional<std::size_t> m_kind;
};

}  // namespace simport
