// SPDX-License-Identifier: MIT
// The environment a privileged start hands to the toolkit: only what reaching the display needs.
#pragma once

#include <string_view>

namespace port {

// True for the variables kept: the display (DISPLAY, WAYLAND_DISPLAY, XAUTHORITY,
// XDG_RUNTIME_DIR), HOME, the locale (LANG, LANGUAGE, LC_ALL and the LC_ categories) and TZ.
// Everything else goes, above all QT_* and the other variables that make a library load code or
// read files the user chose (plugin paths, styles, input methods, GTK and GIO modules, fonts).
bool keptInSecureEnvironment(std::string_view name);

// Removes from this process's environment every variable keptInSecureEnvironment refuses.
// Call before any thread exists.
void cleanEnvironmentForToolkit();

}  // namespace port
