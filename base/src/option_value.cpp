// SPDX-License-Identifier: MIT
// An option's value, after '=' or in the next word.
#include "base/option_value.h"

namespace base {

OptionValue takeOptionValue(const std::vector<std::string>& arguments, std::size_t& i,
                            std::string_view name) {
    const std::string_view word = arguments[i];
    if (word == name) {
        if (i + 1 == arguments.size()) return {true, std::nullopt};
        return {true, arguments[++i]};
    }
    if (word.size() > name.size() && word.substr(0, name.size()) == name &&
        word[name.size()] == '=') {
        return {true, std::string{word.substr(name.size() + 1)}};
    }
    return {};
}

}  // namespace base
