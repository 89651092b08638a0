// SPDX-License-Identifier: MIT
// Loading the string object from the program's string table.
#include "framework/string.h"

#include "framework/program_resources.h"

namespace framework {

bool String::loadString(unsigned int id) {
    std::optional<std::string> text = loadProgramString(id);
    m_text = text ? std::move(*text) : std::string();
    return text.has_value() && !m_text.empty();
}

}  // namespace framework
