// SPDX-License-Identifier: MIT
// What every fuzz target demands of a decoder: a result, or a DecodeError that says clearly what
// is wrong and where; anything else (another exception, a crash, a bad read) is a finding.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "resources/decode_error.h"

namespace fuzz {

[[noreturn]] inline void finding(const std::string& what) {
    std::fprintf(stderr, "finding: %s\n", what.c_str());
    std::abort();
}

// A refusal must name one of `kinds` first, say what is wrong, and point inside the `size`
// bytes that were decoded.
inline void checkRefusal(const resources::DecodeError& error,
                         std::initializer_list<std::string_view> kinds, std::size_t size) {
    const std::string message = error.what();
    if (std::find(kinds.begin(), kinds.end(), error.kind()) == kinds.end()) {
        finding("refused as \"" + error.kind() + "\": " + message);
    }
    if (error.offset() > size) {
        finding("refusal at byte " + std::to_string(error.offset()) + " of " +
                std::to_string(size) + ": " + message);
    }
    if (message.rfind(error.kind() + ": ", 0) != 0 || message.size() <= error.kind().size() + 2) {
        finding("unclear refusal: " + message);
    }
}

// Runs `decode`: its result, or nothing when it refused the data as `kind`.
template <typename Decode>
auto decodedOrRefused(std::string_view kind, std::size_t size, Decode decode)
    -> std::optional<decltype(decode())> {
    try {
        return decode();
    } catch (const resources::DecodeError& error) {
        checkRefusal(error, {kind}, size);
        return std::nullopt;
    }
}

}  // namespace fuzz
