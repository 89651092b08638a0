// SPDX-License-Identifier: MIT
// How our programs' options take a value: "--name VALUE" or "--name=VALUE".
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace base {

struct OptionValue {
    bool matched = false;              // the word is the option, in either spelling
    std::optional<std::string> value;  // its value; nothing when no word follows it
};

// Whether arguments[i] is the option `name` and, if so, its value: after '=' in the same word, or
// the next word, past which `i` is then moved.
OptionValue takeOptionValue(const std::vector<std::string>& arguments, std::size_t& i,
                            std::string_view name);

}  // namespace base
