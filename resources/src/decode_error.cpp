// SPDX-License-Identifier: MIT
// The decoders' error: kind, offset and problem in one readable message.
#include "resources/decode_error.h"

#include <utility>

namespace resources {

DecodeError::DecodeError(std::string kind, std::size_t offset, const std::string& problem)
    : std::runtime_error(kind + ": " + problem + " at byte " + std::to_string(offset)),
      m_kind(std::move(kind)),
      m_offset(offset) {}

}  // namespace resources
