// SPDX-License-Identifier: MIT
// Reading a record's text back in the watch tests: its lines, and a line's fields.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace watch::testing {

inline std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The fields between separators, an empty one last when the line ends in one (CSV's empty cells).
inline std::vector<std::string> split(const std::string& line, char separator) {
    std::vector<std::string> out;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, separator)) out.push_back(field);
    if (!line.empty() && line.back() == separator) out.emplace_back();
    return out;
}

}  // namespace watch::testing
