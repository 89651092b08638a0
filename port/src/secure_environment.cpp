// SPDX-License-Identifier: MIT
// Cleaning the environment of a privileged start.
#include "port/secure_environment.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace port {
namespace {

constexpr std::array<std::string_view, 21> kKept{
    "DISPLAY",  "WAYLAND_DISPLAY",   "XAUTHORITY",     "XDG_RUNTIME_DIR", "HOME",
    "LANG",     "LANGUAGE",          "LC_ALL",         "LC_ADDRESS",      "LC_COLLATE",
    "LC_CTYPE", "LC_IDENTIFICATION", "LC_MEASUREMENT", "LC_MESSAGES",     "LC_MONETARY",
    "LC_NAME",  "LC_NUMERIC",        "LC_PAPER",       "LC_TELEPHONE",    "LC_TIME",
    "TZ",
};

}  // namespace

bool keptInSecureEnvironment(std::string_view name) {
    return std::find(kKept.begin(), kKept.end(), name) != kKept.end();
}

void cleanEnvironmentForToolkit() {
    // Rebuilt from the kept pairs rather than unset one by one, so that no entry survives that
    // unsetenv cannot name (one without '=', or with an empty name).
    std::vector<std::pair<std::string, std::string>> kept;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string_view text = *entry;
        const std::size_t equals = text.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view name = text.substr(0, equals);
        if (keptInSecureEnvironment(name)) kept.emplace_back(name, text.substr(equals + 1));
    }
    ::clearenv();
    for (const auto& [name, value] : kept) ::setenv(name.c_str(), value.c_str(), 1);
}

}  // namespace port
