// SPDX-License-Identifier: MIT
// Reading the lines of quorin-watch's text and CSV records.
#include "column_record.h"

#include <algorithm>
#include <array>
#include <utility>

namespace simport {
namespace {

std::string_view trimmedEnd(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
        line.remove_suffix(1);
    return line;
}

bool isComment(std::string_view line) {
    const std::size_t first = line.find_first_not_of(" \t");
    return first != std::string_view::npos && line[first] == '#';
}

// Calls `each(index, cell)` for every comma-separated cell; the number of cells.
template <typename Each>
std::size_t forEachCell(std::string_view line, Each each) {
    std::size_t index = 0;
    for (;;) {
        const std::size_t comma = line.find(',');
        each(index++, line.substr(0, comma));
        if (comma == std::string_view::npos) return index;
        line.remove_prefix(comma + 1);
    }
}

ColumnLine malformed(std::string why) {
    return {ColumnLine::Kind::Malformed, {}, {}, {}, std::move(why)};
}

}  // namespace

ColumnLine readTextLine(std::string_view line) {
    if (isComment(line)) return {};
    // The first four columns; the rest (the pins, what changed, how long) are not needed.
    std::array<std::string_view, 4> words{};
    std::size_t count = 0;
    for (std::size_t at = 0; count < words.size();) {
        const std::size_t start = line.find_first_not_of(" \t\r", at);
        if (start == std::string_view::npos) break;
        const std::size_t end = std::min(line.find_first_of(" \t\r", start), line.size());
        words[count++] = line.substr(start, end - start);
        at = end;
    }
    if (count < 3)
        return malformed(
            "not a line of quorin-watch's text (a time, the seconds, the register, "
            "the pins)");
    if (words[2] == "Pin" && words[3] == "10:") return {};  // counted pulses: not seen
    return {ColumnLine::Kind::Step, "line", words[1], words[2], {}};
}

bool CsvRows::readColumnRow(std::string_view line) {
    std::optional<std::size_t> seconds, reg;
    m_columns = forEachCell(trimmedEnd(line), [&](std::size_t index, std::string_view name) {
        if (name == "seconds") seconds = index;
        if (name == "register") reg = index;
        if (name == "kind") m_kind = index;
    });
    if (!seconds || !reg) return false;
    m_seconds = *seconds;
    m_register = *reg;
    return true;
}

ColumnLine CsvRows::readRow(std::string_view line) const {
    if (isComment(line)) return {};
    std::string_view seconds, reg, kind;
    const std::size_t cells =
        forEachCell(trimmedEnd(line), [&](std::size_t index, std::string_view cell) {
            if (index == m_seconds) seconds = cell;
            if (index == m_register) reg = cell;
            if (m_kind && index == *m_kind) kind = cell;
        });
    if (cells != m_columns) {
        return malformed("a row of " + std::to_string(cells) + " cells, where the column row has " +
                         std::to_string(m_columns));
    }
    if (!m_kind) {
        if (reg.empty() || reg == "pulses") return {};
        return {ColumnLine::Kind::Step, "row", seconds, reg, {}};
    }
    // An overflow's row holds its count, not a register: the next change holds the whole state.
    // A trigger's window holds the state at its start; its end and the firings change nothing.
    if (kind == "gap" || kind == "pulses" || kind == "overflow" || kind == "window_end" ||
        kind == "trigger")
        return {};
    if (kind == "state" || kind == "change" || kind == "window")
        return {ColumnLine::Kind::Step, kind, seconds, reg, {}};
    return {ColumnLine::Kind::UnknownKind, kind, {}, {}, {}};
}

}  // namespace simport
