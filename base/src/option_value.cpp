// SPDX-License-Identifier: MIT
// Options in each platform's spellings, and their values.
#include "base/option_value.h"

#include <algorithm>
#include <cctype>

namespace base {
namespace {

// A word cut into its option's name (without "--", '-' or '/'; lower case on Windows), that name
// as written, and a value in the same word; nothing for a word that is no option.
struct OptionWord {
    std::string name;
    std::string spelt;
    std::optional<std::string> value;
};

std::optional<OptionWord> optionWord(std::string_view word, OptionSpelling spelling) {
    std::size_t start = 0;
    if (word.substr(0, 2) == "--") {
        start = 2;
    } else if (spelling == OptionSpelling::Windows && !word.empty() &&
               (word[0] == '-' || word[0] == '/')) {
        start = 1;
    } else {
        return std::nullopt;
    }
    const std::string_view separators = spelling == OptionSpelling::Windows ? ":=" : "=";
    const std::size_t separator = word.find_first_of(separators, start);
    OptionWord result;
    result.spelt = std::string{word.substr(0, separator)};
    result.name = result.spelt.substr(start);
    if (spelling == OptionSpelling::Windows) {
        std::transform(result.name.begin(), result.name.end(), result.name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    }
    if (separator != std::string_view::npos) result.value = std::string{word.substr(separator + 1)};
    return result;
}

// "--name" without its dashes.
std::string_view bare(std::string_view name) {
    return name.substr(0, 2) == "--" ? name.substr(2) : name;
}

}  // namespace

OptionValue takeOptionValue(const std::vector<std::string>& arguments, std::size_t& i,
                            std::string_view name, OptionSpelling spelling) {
    std::optional<OptionWord> word = optionWord(arguments[i], spelling);
    if (!word || word->name != bare(name)) return {};
    if (word->value) return {true, std::move(word->spelt), std::move(word->value)};
    if (i + 1 == arguments.size()) return {true, std::move(word->spelt), std::nullopt};
    return {true, std::move(word->spelt), arguments[++i]};
}

bool isOption(std::string_view word, std::string_view name, OptionSpelling spelling) {
    const std::optional<OptionWord> option = optionWord(word, spelling);
    return option && !option->value && option->name == bare(name);
}

bool asksForHelp(std::string_view word, OptionSpelling spelling) {
    if (word == "-h") return true;
    const std::optional<OptionWord> option = optionWord(word, spelling);
    if (!option || option->value) return false;
    if (option->name == "help") return true;
    return spelling == OptionSpelling::Windows && (option->name == "h" || option->name == "?");
}

bool looksLikeOption(std::string_view word, OptionSpelling spelling) {
    if (word.empty()) return false;
    return word[0] == '-' || (spelling == OptionSpelling::Windows && word[0] == '/');
}

}  // namespace base
