// SPDX-License-Identifier: MIT
// Which displays Qt's platform selection will try at start-up, and what to say when none opens.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace winsys::qt {

// The variables Qt 6.4's platform selection and the display libraries read; unset is nullopt,
// which differs from set and empty (Qt prefers xcb whenever DISPLAY is set, even empty).
struct DisplayEnvironment {
    std::optional<std::string> platform;     // QT_QPA_PLATFORM
    std::optional<std::string> x11;          // DISPLAY
    std::optional<std::string> wayland;      // WAYLAND_DISPLAY
    std::optional<std::string> sessionType;  // XDG_SESSION_TYPE
    std::optional<std::string> runtimeDir;   // XDG_RUNTIME_DIR
    std::optional<std::string> waylandFd;    // WAYLAND_SOCKET: a connection handed down
};

// The process's own environment.
DisplayEnvironment currentDisplayEnvironment();

// The platform plugins QApplication tries, in order, lower case, without ":arguments": the
// list in QT_QPA_PLATFORM ("wayland;xcb") when set and not empty, else Qt's own order: wayland
// first when WAYLAND_DISPLAY is set or the session type is "wayland", then xcb (the default
// platform, tried even without DISPLAY).
std::vector<std::string> platformsToTry(const DisplayEnvironment& environment);

// The Unix socket libwayland-client connects to: WAYLAND_DISPLAY (default "wayland-0"), absolute
// or under XDG_RUNTIME_DIR (which must then be absolute). nullopt when there is none to try.
std::optional<std::string> waylandSocketPath(const DisplayEnvironment& environment);

// Opening a display as Qt's plugins would, without Qt.
struct DisplayProbes {
    std::function<bool()> x11Opens;  // an X connection to DISPLAY, as the environment names it
    std::function<bool(const std::string& socketPath)> waylandAccepts;
};

// Null when Qt will start one of its platforms: the first it tries that we can check opens, or
// it is a platform we cannot check (offscreen, minimal, eglfs, vnc, ...), which Qt then judges.
// Otherwise why none opens, naming each display tried ("cannot open the X display \":99\"
// (DISPLAY)"), for the caller to put in its one line.
std::optional<std::string> unreachableDisplays(const DisplayEnvironment& environment,
                                               const DisplayProbes& probes);

}  // namespace winsys::qt
