// SPDX-License-Identifier: MIT
// How our programs write text they did not make (a path from the command line, a record's bytes)
// into their output: as JSON that is valid UTF-8, and as a line that no control character can
// break.
#pragma once

#include <string>
#include <string_view>

namespace base {

// A JSON string, quotes included: '"' and '\' escaped, control characters as \u00XX, and every
// byte that is not part of well-formed UTF-8 as \u00XX too (the character of that byte's value),
// so that the line is valid UTF-8 whatever bytes the path holds.
std::string jsonString(std::string_view text);

// Text for one line (a header's, a refusal's): control characters (C0, DEL, C1) and bytes that
// are not well-formed UTF-8 as \xNN, a backslash as \\, the rest as it is. A newline in a path
// cannot begin a line of its own, a NUL cannot cut the line short, nor an escape sequence reach
// the terminal.
std::string printableText(std::string_view text);

// Whether `text` is well-formed UTF-8 throughout (what protocols that carry text require).
bool isWellFormedUtf8(std::string_view text);

}  // namespace base
