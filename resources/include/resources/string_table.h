// SPDX-License-Identifier: MIT
// String-table blocks (16 strings each) and lookup of one string by its id.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "resources/decode_failure.h"
#include "resources/module.h"

namespace resources {

inline constexpr std::size_t kStringsPerBlock = 16;

using StringBlock = std::array<std::u16string, kStringsPerBlock>;

// Refuses truncated data.
Decoded<StringBlock> decodeStringBlock(std::span<const std::uint8_t> data);

// String `id`: nothing when its block is absent; an empty string when the block has no text for
// it. A block stores all 16 of its strings, each as a length and its text, and one without text
// is stored as length 0, so within a block a missing string and an empty one are the same bytes.
// Refused when the block is truncated.
Decoded<std::optional<std::u16string>> loadString(const Module& module, std::uint16_t id,
                                                  std::uint16_t language = kEnglishUnitedStates);

}  // namespace resources
