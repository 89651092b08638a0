// The program's main entry on Linux: port access, then the Qt presenter and the main routine.
#include <cstdio>
#include <string>

#include "error_box.h"
#include "framework/application.h"
#include "port/status_port.h"
#include "winsys/qt/qt_presenter.h"
#include "winsys/window_system.h"

namespace {
// The name Qt and the window manager know the program by; the command line is not read.
constexpr const char* kProgramName = "quorin";
}  // namespace

int main() {
    // Before any window or thread: the one step that may need a privilege, after which the
    // process holds none.
    port::StatusPortAccess access = port::openStatusPort();
    if (!access.ok()) {
        // Never show cleared boxes as if the port read zero: say why, and stop.
        std::fputs(access.message().c_str(), stderr);
        framework::showStartupErrorBox(kProgramName, "quorin cannot read the parallel port",
                                       access.message());
        return 1;
    }

    try {
        winsys::qt::QtPresenter screen(kProgramName);
        winsys::WindowSystem system(screen);
        return framework::applicationMain();
    } catch (const winsys::qt::DisplayUnavailable& error) {
        // No message box: there is no display to show one on. Returning lets `access` close the
        // port (and end a port reader process) as on every other way out.
        std::fprintf(stderr, "%s: %s\n", kProgramName, error.what());
        return 1;
    }
}
