// SPDX-License-Identifier: MIT
// Times as records and summaries write them.
#include <cstdio>

#include "base/clock.h"

namespace base {

std::string secondsText(std::int64_t ns) {
    char text[40];
    std::snprintf(text, sizeof text, "%.6f", static_cast<double>(ns) / 1e9);
    return text;
}

std::string millisecondsText(std::int64_t ns) {
    char text[40];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(ns) / 1e6);
    return text;
}

std::string microsecondsText(std::int64_t ns) {
    char text[40];
    std::snprintf(text, sizeof text, "%lld.%03lld", static_cast<long long>(ns / 1000),
                  static_cast<long long>(ns % 1000));
    return text;
}

}  // namespace base
