// SPDX-License-Identifier: MIT
// What every fuzz target demands of a decoder: a result, or a refusal that says clearly what is
// wrong and where; anything else (an exception, a crash, a bad read) is a finding.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "resources/decode_failure.h"

namespace fuzz {

[[noreturn]] inline void finding(const std::string& what) {
    std::fprintf(stderr, "finding: %s\n", what.c_str());
    std::abort();
}

// A refusal must name one of `kinds` first, say what is wrong, and point inside the `size`
// bytes that were decoded.
inline void checkRefusal(const resources::DecodeFailure& refusal,
                         std::initializer_list<std::string_view> kinds, std::size_t size) {
    const std::string& words = refusal.words;
    if (std::find(kinds.begin(), kinds.end(), refusal.kind) == kinds.end()) {
        finding("refused as \"" + refusal.kind + "\": " + words);
    }
    if (refusal.offset > size) {
        finding("refusal at byte " + std::to_string(refusal.offset) + " of " +
                std::to_string(size) + ": " + words);
    }
    if (words.rfind(refusal.kind + ": ", 0) != 0 || words.size() <= refusal.kind.size() + 2) {
        finding("unclear refusal: " + words);
    }
}

// The decoded value, or nothing when the decoder refused the data as `kind`.
template <typename T>
std::optional<T> decodedOrRefused(std::string_view kind, std::size_t size,
                                  resources::Decoded<T> decoded) {
    if (!decoded) {
        checkRefusal(decoded.failure(), {kind}, size);
        return std::nullopt;
    }
    return std::move(decoded).value();
}

}  // namespace fuzz
