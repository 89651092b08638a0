// SPDX-License-Identifier: MIT
// Times as the view writes them (with their units) and the zoom steps a column can take.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace view {

// A column's width in time, from 1 us to 10 s in steps of 1, 2 and 5.
inline constexpr std::int64_t kZoomSteps[] = {
    1'000,         2'000,         5'000,         10'000,        20'000,      50'000,
    100'000,       200'000,       500'000,       1'000'000,     2'000'000,   5'000'000,
    10'000'000,    20'000'000,    50'000'000,    100'000'000,   200'000'000, 500'000'000,
    1'000'000'000, 2'000'000'000, 5'000'000'000, 10'000'000'000};
inline constexpr std::size_t kZoomStepCount = sizeof kZoomSteps / sizeof kZoomSteps[0];

// The step for `ns` a column: the nearest one at or above it, the widest for anything wider.
std::size_t zoomStepFor(std::int64_t ns);

// "1 us", "2.5 ms", "10 s", "250 ns": a duration in the largest unit that keeps it at 1 or more,
// with up to four significant digits.
std::string roundedDurationText(std::int64_t ns);

// "12.345678 s": a time on the record's clock in seconds, to `decimals` places (0 to 9).
std::string secondsAt(std::int64_t ns, int decimals);

// "250 Hz", "1.25 kHz": a frequency, to four significant digits.
std::string frequencyText(double hz);

// "2ms", "500us", "1.5s", "10 s": a duration as a user writes it on the command line, in ns;
// nothing for anything else (no unit, a negative or zero time, more than a day).
std::optional<std::int64_t> parseDuration(std::string_view text);

// "64M", "512MiB", "2G", "100000K": a size in bytes (K, M and G are 1024-fold, with or without
// "iB"); nothing for anything else, zero included.
std::optional<std::uint64_t> parseSize(std::string_view text);

}  // namespace view
