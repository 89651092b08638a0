// SPDX-License-Identifier: MIT
// Why a resource decoder refused its data, and the result type every decoder returns.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/result.h"

namespace resources {

// Truncated or malformed data is refused, never misread: the refusal names the resource, where
// decoding stopped and the problem, so a person reading it can find the fault in the bytes.
struct DecodeFailure {
    std::string kind;        // the resource: "dialog template", ".res file", ...
    std::size_t offset = 0;  // the byte, inside that resource's data, where decoding stopped
    std::string words;       // "dialog template: truncated: needs 2 more bytes, has 1 at byte 40"
};

DecodeFailure decodeFailure(std::string_view kind, std::size_t offset, std::string_view problem);

template <typename T>
using Decoded = base::Result<T, DecodeFailure>;

}  // namespace resources
