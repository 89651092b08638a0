// SPDX-License-Identifier: MIT
// The decoders' refusal: kind, offset and problem in one readable line.
#include "resources/decode_failure.h"

namespace resources {

DecodeFailure decodeFailure(std::string_view kind, std::size_t offset, std::string_view problem) {
    std::string words(kind);
    words.append(": ").append(problem).append(" at byte ").append(std::to_string(offset));
    return {std::string(kind), offset, std::move(words)};
}

}  // namespace resources
