// SPDX-License-Identifier: MIT
// The manual page against the program's own pin table: as man renders it, it lists every box
// with its register bit, mask and IEEE 1284 line.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "pin_table.h"

namespace {

// The page as `man -l` shows it, one entry a line, wide enough that no table row wraps.
std::vector<std::string> renderedLines() {
    std::FILE* pipe =
        popen("LC_ALL=C.UTF-8 MANWIDTH=160 man -E UTF-8 -l '" QUORIN_MAN_PAGE "' 2>&1", "r");
    if (pipe == nullptr) return {};
    std::string text;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        text.append(buffer, n);
    EXPECT_EQ(pclose(pipe), 0) << text;
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The words of a line, split on blanks.
std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string word; in >> word;) out.push_back(word);
    return out;
}

std::string hexMask(int mask) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(mask));
    return text;
}

TEST(ManPageTest, ListsEveryBoxWithItsBitMaskAndLine) {
    const std::vector<std::string> lines = renderedLines();
    ASSERT_FALSE(lines.empty());
    for (const PinRow& row : kPinTable) {
        SCOPED_TRACE(row.label);
        const std::vector<std::string> expected = {
            "Pin", std::to_string(row.pin), std::to_string(row.bit), hexMask(row.mask), row.line};
        int found = 0;
        for (const std::string& line : lines) found += words(line) == expected;
        EXPECT_EQ(found, 1) << "one table row reading: " << row.label << " " << row.bit << " "
                            << hexMask(row.mask) << " " << row.line;
    }
}

}  // namespace
