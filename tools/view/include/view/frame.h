// SPDX-License-Identifier: MIT
// A screenful of character cells, each with the role that picks its colour: what the terminal
// paints, and what the tests read without one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace view {

enum class Role : std::uint8_t { Plain, Label, Lane, Unseen, Axis, Status, Help, Warning };

struct Cell {
    char32_t ch = U' ';
    Role role = Role::Plain;
    std::uint8_t lane = 0;  // for Role::Lane: which lane, for its colour
    bool reverse = false;   // the cursor's column, the measured lane's name
};

class Frame {
  public:
    Frame(std::size_t width, std::size_t height);

    std::size_t width() const { return m_width; }
    std::size_t height() const { return m_height; }
    Cell& at(std::size_t row, std::size_t column) { return m_cells[row * m_width + column]; }
    const Cell& at(std::size_t row, std::size_t column) const {
        return m_cells[row * m_width + column];
    }
    // Writes `utf8` from `column` on, cut at the frame's edge; returns the column after it.
    std::size_t write(std::size_t row, std::size_t column, std::string_view utf8,
                      Role role = Role::Plain);
    // A row as UTF-8 text, its trailing blanks left out.
    std::string rowText(std::size_t row) const;
    std::string text() const;  // every row, each ending with a newline

  private:
    std::size_t m_width;
    std::size_t m_height;
    std::vector<Cell> m_cells;
};

void appendUtf8(std::string& out, char32_t c);

}  // namespace view
