// SPDX-License-Identifier: MIT
// The process's main() on Windows, the composition root: it joins the port, the Win32 presenter,
// the window system and the framework's main routine for the program linked with it. Linked as a
// GUI program (-mwindows): no console opens, and the C runtime still calls main().
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "application_name.h"
#include "base/escaping.h"
#include "command_line.h"
#include "framework/application.h"
#include "port/status_port.h"
#include "usage.h"
#include "winsys/win32/win32_presenter.h"
#include "winsys/window_system.h"

int main(int argc, char** argv) {
    const std::optional<std::string> programName = entry::applicationName();
    if (!programName) return 1;
    const std::string& name = *programName;

    // A GUI program has no console of its own: what it says goes to stderr, for a caller that
    // reads it, and into a message box, for the person who started it.
    const auto tell = [&name](const std::string& caption, const std::string& text) {
        std::fputs(text.c_str(), stderr);
        winsys::win32::showStartupErrorBox(caption, text);
    };
    const base::Result<entry::Command> command =
        entry::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!command) {
        tell(name + ": wrong command line", name + ": " +
                                                base::printableText(command.failure().words) +
                                                "\n" + entry::windowsUsage(name));
        return 2;
    }
    if (command->asked == entry::Command::Asked::Help) {
        tell(name, entry::windowsUsage(name));
        return 0;
    }
    if (command->asked == entry::Command::Asked::Version) {
        tell(name, name + " " + QUORIN_ENTRY_VERSION + "\n");
        return 0;
    }
    // A word the program does not know changes nothing: no box stands in the monitor's way (a
    // shortcut or a script may pass one); a caller that reads stderr hears of it.
    if (!command->ignored.empty()) {
        std::fprintf(stderr, "%s\n",
                     entry::ignoredWordsLine(name, name + ".exe /?", command->ignored).c_str());
    }

    // Before any window: the one port way that works becomes _inp's reader.
    port::StatusPortAccess access = port::openStatusPort(command->port);
    if (!access.ok()) {
        // Never show cleared boxes as if the port read zero: say why, and stop.
        tell(name + " cannot read the parallel port", access.message());
        return access.exitStatus();
    }

    const base::Result<std::unique_ptr<winsys::win32::Win32Presenter>> screen =
        winsys::win32::Win32Presenter::start(name);
    if (!screen) {
        tell(name + ": no window", name + ": " + screen.failure().words + "\n");
        return 1;
    }
    winsys::WindowSystem system(**screen);
    return framework::applicationMain();
}
