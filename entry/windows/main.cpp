// SPDX-License-Identifier: MIT
// The process's main() on Windows, the composition root: it joins the port, the Win32 presenter,
// the window system and the framework's main routine for the program linked with it. Linked as a
// GUI program (-mwindows): no console opens, and the C runtime still calls main().
#include <cstdio>
#include <optional>
#include <string>

#include "application_name.h"
#include "framework/application.h"
#include "port/windows_port.h"
#include "winsys/win32/win32_presenter.h"
#include "winsys/window_system.h"

int main() {
    // The command line is not read.
    const std::optional<std::string> programName = entry::applicationName();
    if (!programName) return 1;
    const std::string& name = *programName;

    // Before any window: the one port way that works becomes _inp's reader.
    port::StatusPortAccess access = port::openStatusPort();
    if (!access.ok()) {
        // Never show cleared boxes as if the port read zero: say why, and stop.
        std::fputs(access.message().c_str(), stderr);
        winsys::win32::showStartupErrorBox(name + " cannot read the parallel port",
                                           access.message());
        return 1;
    }

    winsys::win32::Win32Presenter screen(name);
    winsys::WindowSystem system(screen);
    return framework::applicationMain();
}
