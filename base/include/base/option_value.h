// SPDX-License-Identifier: MIT
// How our programs' options are written and take a value: "--name VALUE" or "--name=VALUE", and
// on Windows the spellings Windows programs take as well.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace base {

// Posix: "--name", its value in the next word or after '='. Windows: also "/name" and "-name",
// the name in any letter case, the value after ':' too ("/BASE 0xe010", "/base:0xe010").
enum class OptionSpelling { Posix, Windows };

// The spelling of this platform's programs.
#ifdef _WIN32
inline constexpr OptionSpelling kNativeSpelling = OptionSpelling::Windows;
#else
inline constexpr OptionSpelling kNativeSpelling = OptionSpelling::Posix;
#endif

struct OptionValue {
    bool matched = false;              // the word is the option, in one of its spellings
    std::string spelt;                 // the option as the word writes it, without its value
    std::optional<std::string> value;  // its value; nothing when no word follows it
};

// Whether arguments[i] is the option `name` (written "--name") and, if so, its value: after the
// separator in the same word, or the next word, past which `i` is then moved.
OptionValue takeOptionValue(const std::vector<std::string>& arguments, std::size_t& i,
                            std::string_view name, OptionSpelling spelling = kNativeSpelling);

// Whether `word` is the option `name` (written "--name") that takes no value.
bool isOption(std::string_view word, std::string_view name,
              OptionSpelling spelling = kNativeSpelling);

// Whether `word` asks for the usage text: --help or -h; on Windows also /help, /h, /? and -?.
bool asksForHelp(std::string_view word, OptionSpelling spelling = kNativeSpelling);

// Whether `word` is written as an option (it starts with '-', or on Windows '/'), known or not.
bool looksLikeOption(std::string_view word, OptionSpelling spelling = kNativeSpelling);

}  // namespace base
