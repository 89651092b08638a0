// SPDX-License-Identifier: MIT
// The screen's cells and their text.
#include "view/frame.h"

namespace view {

Frame::Frame(std::size_t width, std::size_t height)
    : m_width(width), m_height(height), m_cells(width * height) {}

std::size_t Frame::write(std::size_t row, std::size_t column, std::string_view utf8, Role role) {
    if (row >= m_height) return column;
    std::size_t i = 0;
    while (i < utf8.size() && column < m_width) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        char32_t c = byte;
        std::size_t length = 1;
        if (byte >= 0xF0)
            c = byte & 0x07, length = 4;
        else if (byte >= 0xE0)
            c = byte & 0x0F, length = 3;
        else if (byte >= 0xC0)
            c = byte & 0x1F, length = 2;
        for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += length;
        Cell& cell = at(row, column++);
        cell.ch = c;
        cell.role = role;
    }
    return column;
}

std::string Frame::rowText(std::size_t row) const {
    std::string text;
    for (std::size_t column = 0; column < m_width; ++column) appendUtf8(text, at(row, column).ch);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::string Frame::text() const {
    std::string text;
    for (std::size_t row = 0; row < m_height; ++row) text += rowText(row) + "\n";
    return text;
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace view
