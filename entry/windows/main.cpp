// SPDX-License-Identifier: MIT
// The process's main() on Windows, the composition root: it joins the port, the Win32 presenter,
// the window system and the framework's main routine for the program linked with it. Linked as a
// GUI program (-mwindows): no console opens, and the C runtime still calls main().
#include <cstdio>
#include <string>

#include "framework/application.h"
#include "port/windows_port.h"
#include "winsys/win32/win32_presenter.h"
#include "winsys/window_system.h"

int main() {
    // Static construction has made the program's application object by now; its name captions
    // the start-up message box. The command line is not read.
    const framework::Application* app = framework::application();
    if (app == nullptr) {
        std::fputs("this program has no application object\n", stderr);
        return 1;
    }
    const std::string name = app->name();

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
