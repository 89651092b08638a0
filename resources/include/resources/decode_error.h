// SPDX-License-Identifier: MIT
// The error every resource decoder throws on truncated or malformed data.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace resources {

class DecodeError : public std::runtime_error {
  public:
    // `kind` names the resource ("dialog template", ".res file", ...); `offset` is the byte
    // offset, inside that resource's data, where decoding stopped.
    DecodeError(std::string kind, std::size_t offset, const std::string& problem);

    const std::string& kind() const { return m_kind; }
    std::size_t offset() const { return m_offset; }

  private:
    std::string m_kind;
    std::size_t m_offset;
};

}  // namespace resources
