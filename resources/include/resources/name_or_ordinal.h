// SPDX-License-Identifier: MIT
// A resource field that is either a 16-bit ordinal or a string: types, names, classes, titles.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace resources {

struct NameOrOrdinal {
    std::optional<std::uint16_t> ordinal;  // set when the field is 0xFFFF + ordinal
    std::u16string name;                   // used when ordinal is empty; empty means "none"

    bool isNone() const { return !ordinal && name.empty(); }
    bool operator==(const NameOrOrdinal&) const = default;
};

}  // namespace resources
