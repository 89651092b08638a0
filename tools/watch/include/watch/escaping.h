// SPDX-License-Identifier: MIT
// How quorin-watch writes a name it did not make (a path from the command line) into its output:
// as JSON that is valid UTF-8, and as header text that no control character can break.
#pragma once

#include <string>
#include <string_view>

namespace watch {

// A JSON string, quotes included: '"' and '\' escaped, control characters as \u00XX, and every
// byte that is not part of well-formed UTF-8 as \u00XX too (the character of that byte's value),
// so that the line is valid UTF-8 whatever bytes the path holds.
std::string jsonString(std::string_view text);

// Text for a header line: control characters (C0, DEL, C1) and bytes that are not well-formed
// UTF-8 as \xNN, a backslash as \\, the rest as it is. A newline in a path cannot begin a line of
// its own, nor an escape sequence reach the terminal.
std::string headerText(std::string_view text);

}  // namespace watch
