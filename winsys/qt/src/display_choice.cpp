// SPDX-License-Identifier: MIT
// The platforms Qt 6.4 tries at start-up and whether one of their displays opens.
#include "display_choice.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace winsys::qt {
namespace {

// Turns the display variables into an ordered list of platforms, tries each one's display through
// the caller's probes, and words a message when none opens. The environment is copied into a plain
// struct first, and the later steps work only from that struct and the probes. The same socket
// path rule serves both the Wayland probe and the message, so the two agree on when there is no
// path to try.
std::optional<std::string> variable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

std::string lowerCase(std::string text) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values other
    // than EOF, which a plain char can hold.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Searching backwards from position 0 can match only at the start, so "wayland-egl" counts as well
// as "wayland".
bool isWayland(const std::string& platform) { return platform.rfind("wayland", 0) == 0; }

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// One display tried, as the message names it.
std::string describeX11(const DisplayEnvironment& environment) {
    if (!environment.x11) return "an X display (DISPLAY is not set)";
    return "the X display " + quoted(*environment.x11) + " (DISPLAY)";
}

std::string describeWayland(const DisplayEnvironment& environment) {
    if (!environment.wayland)
        return "the Wayland display \"wayland-0\" (WAYLAND_DISPLAY is not set)";
    std::string text = "the Wayland display " + quoted(*environment.wayland) + " (WAYLAND_DISPLAY";
    if (!waylandSocketPath(environment)) text += "; XDG_RUNTIME_DIR is not an absolute path";
    return text + ")";
}

}  // namespace

DisplayEnvironment currentDisplayEnvironment() {
    return DisplayEnvironment{variable("QT_QPA_PLATFORM"), variable("DISPLAY"),
                              variable("WAYLAND_DISPLAY"), variable("XDG_SESSION_TYPE"),
                              variable("XDG_RUNTIME_DIR"), variable("WAYLAND_SOCKET")};
}

std::vector<std::string> platformsToTry(const DisplayEnvironment& environment) {
    std::vector<std::string> platforms;
    if (environment.platform && !environment.platform->empty()) {
        const std::string& list = *environment.platform;
        std::size_t start = 0;
        // With "wayland;xcb:a" (13 characters) the first pass ends at 7 and yields "wayland"; the
        // second finds no semicolon, ends at 13 and yields "xcb". Start then becomes 14 and the
        // loop stops.
        while (start <= list.size()) {
            const std::size_t end = std::min(list.find(';', start), list.size());
            const std::string entry = list.substr(start, end - start);
            const std::string name = lowerCase(entry.substr(0, entry.find(':')));
            if (!name.empty()) platforms.push_back(name);
            start = end + 1;
        }
        return platforms;
    }
    // An unset session type compares unequal to the string, so it needs no check of its own.
    if (environment.wayland || environment.sessionType == "wayland") {
        platforms.emplace_back("wayland");
    }
    platforms.emplace_back("xcb");
    return platforms;
}

std::optional<std::string> waylandSocketPath(const DisplayEnvironment& environment) {
    const std::string name = environment.wayland.value_or("wayland-0");
    if (!name.empty() && name.front() == '/') return name;
    const std::string directory = environment.runtimeDir.value_or("");
    // Only a relative name gets this far: "wayland-0" under "/run/user/1000" gives
    // "/run/user/1000/wayland-0".
    if (directory.empty() || directory.front() != '/') return std::nullopt;
    return directory + "/" + name;
}

std::optional<std::string> unreachableDisplays(const DisplayEnvironment& environment,
                                               const DisplayProbes& probes) {
    std::vector<std::string> tried;
    for (const std::string& platform : platformsToTry(environment)) {
        std::string display;
        if (platform == "xcb") {
            if (probes.x11Opens()) return std::nullopt;
            display = describeX11(environment);
        } else if (isWayland(platform)) {
            // A connection handed down by a parent cannot be tried without using it up.
            if (environment.waylandFd) return std::nullopt;
            const std::optional<std::string> path = waylandSocketPath(environment);
            if (path && probes.waylandAccepts(*path)) return std::nullopt;
            display = describeWayland(environment);
        } else {
            // A platform without a probe ends the search here, even when earlier displays failed.
            return std::nullopt;
        }
        // Two entries can share a display, as "wayland;wayland-egl" do; the message names it once.
        if (std::find(tried.begin(), tried.end(), display) == tried.end()) {
            tried.push_back(display);
        }
    }
    // A platform list that is set, even to an empty string, gets the longer message below.
    if (!environment.platform && !environment.x11 && !environment.wayland &&
        environment.sessionType != "wayland") {
        return "cannot open a display: neither DISPLAY nor WAYLAND_DISPLAY is set";
    }
    std::string text = "cannot open ";
    for (std::size_t i = 0; i < tried.size(); ++i) {
        if (i > 0) text += " nor ";
        text += tried[i];
    }
    return text;
}

}  // namespace winsys::qt
