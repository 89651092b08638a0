// SPDX-License-Identifier: MIT
// Writing times with their units and reading the durations and sizes of the command line.
#include "view/time_text.h"

#include <cctype>
#include <cinttypes>
#include <cmath>
#include <cstdio>

namespace view {
namespace {

// "2.500" -> "2.5", "10.00" -> "10".
std::string trimmed(std::string text) {
    if (text.find('.') == std::string::npos) return text;
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    return text;
}

// Up to four significant digits of `value`, which is at least 1.
std::string significant(double value) {
    char text[32];
    const int decimals = value >= 1000 ? 0 : value >= 100 ? 1 : value >= 10 ? 2 : 3;
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return trimmed(text);
}

}  // namespace

std::size_t zoomStepFor(std::int64_t ns) {
    for (std::size_t i = 0; i < kZoomStepCount; ++i) {
        if (kZoomSteps[i] >= ns) return i;
    }
    return kZoomStepCount - 1;
}

std::string roundedDurationText(std::int64_t ns) {
    const double magnitude = static_cast<double>(ns < 0 ? -ns : ns);
    // Appended piece by piece: chains of temporaries trip GCC 12's -Wrestrict at -O3.
    std::string text = ns < 0 ? "-" : "";
    if (magnitude >= 1e9) {
        text += significant(magnitude / 1e9);
        text += " s";
    } else if (magnitude >= 1e6) {
        text += significant(magnitude / 1e6);
        text += " ms";
    } else if (magnitude >= 1e3) {
        text += significant(magnitude / 1e3);
        text += " us";
    } else {
        text += std::to_string(static_cast<long long>(magnitude));
        text += " ns";
    }
    return text;
}

std::string secondsAt(std::int64_t ns, int decimals) {
    const bool negative = ns < 0;
    const std::uint64_t magnitude =
        negative ? static_cast<std::uint64_t>(-(ns + 1)) + 1 : static_cast<std::uint64_t>(ns);
    char text[48];
    if (decimals <= 0) {
        std::snprintf(text, sizeof text, "%s%" PRIu64 " s", negative ? "-" : "",
                      (magnitude + 500'000'000) / 1'000'000'000);
        return text;
    }
    if (decimals > 9) decimals = 9;
    std::uint64_t unit = 1;
    for (int i = decimals; i < 9; ++i) unit *= 10;
    const std::uint64_t rounded = (magnitude + unit / 2) / unit;
    std::uint64_t scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    std::snprintf(text, sizeof text, "%s%" PRIu64 ".%0*" PRIu64 " s", negative ? "-" : "",
                  rounded / scale, decimals, rounded % scale);
    return text;
}

std::string frequencyText(double hz) {
    if (hz >= 1e6) return significant(hz / 1e6) + " MHz";
    if (hz >= 1e3) return significant(hz / 1e3) + " kHz";
    if (hz >= 1) return significant(hz) + " Hz";
    char text[32];
    std::snprintf(text, sizeof text, "%.3g Hz", hz);
    return text;
}

std::optional<std::int64_t> parseDuration(std::string_view text) {
    std::size_t end = 0;
    while (end < text.size() &&
           (std::isdigit(static_cast<unsigned char>(text[end])) != 0 || text[end] == '.'))
        ++end;
    std::string_view unit = text.substr(end);
    while (!unit.empty() && unit.front() == ' ') unit.remove_prefix(1);
    const std::string number{text.substr(0, end)};
    if (number.empty() || number == "." || number.find('.') != number.rfind('.'))
        return std::nullopt;
    double factor = 0;
    if (unit == "ns") factor = 1;
    if (unit == "us") factor = 1e3;
    if (unit == "ms") factor = 1e6;
    if (unit == "s") factor = 1e9;
    if (factor == 0) return std::nullopt;
    const double ns = std::strtod(number.c_str(), nullptr) * factor;
    if (!(ns >= 1) || ns > 86'400e9) return std::nullopt;
    return static_cast<std::int64_t>(std::llround(ns));
}

std::optional<std::uint64_t> parseSize(std::string_view text) {
    std::size_t end = 0;
    std::uint64_t number = 0;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])) != 0) {
        if (number > (UINT64_MAX >> 31) / 10) return std::nullopt;
        number = number * 10 + static_cast<std::uint64_t>(text[end] - '0');
        ++end;
    }
    if (end == 0 || number == 0) return std::nullopt;
    std::string_view unit = text.substr(end);
    if (unit.size() == 3 && unit.substr(1) == "iB") unit = unit.substr(0, 1);
    std::uint64_t factor = 0;
    if (unit.empty() || unit == "B") factor = 1;
    if (unit == "K" || unit == "k") factor = 1ULL << 10;
    if (unit == "M") factor = 1ULL << 20;
    if (unit == "G") factor = 1ULL << 30;
    if (factor == 0) return std::nullopt;
    return number * factor;
}

}  // namespace view
