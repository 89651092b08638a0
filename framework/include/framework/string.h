// SPDX-License-Identifier: MIT
// The framework's string object, loadable from the program's string table.
#pragma once

#include <string>

namespace framework {

class String {
  public:
    String() = default;
    explicit String(std::string text) : m_text(std::move(text)) {}

    // Replaces the text with string `id` of the program's resources; false when there is none.
    bool loadString(unsigned int id);
    bool isEmpty() const { return m_text.empty(); }
    const std::string& text() const { return m_text; }

  private:
    std::string m_text;  // UTF-8
};

}  // namespace framework
