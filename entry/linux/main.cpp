// SPDX-License-Identifier: MIT
// The process's main() on Linux, the composition root: it joins the port, the Qt presenter, the
// window system and the framework's main routine for the program linked with it.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "application_name.h"
#include "base/escaping.h"
#include "base/standard_descriptors.h"
#include "command_line.h"
#include "descriptor_limit.h"
#include "framework/application.h"
#include "port/program_start.h"
#include "port/status_port.h"
#include "usage.h"
#include "winsys/qt/qt_presenter.h"
#include "winsys/qt/startup_error_box.h"
#include "winsys/window_system.h"

int main(int argc, char** argv) {
    // First of all, before anything is opened or forked (port/program_start.h says why).
    if (const base::Result<void> started = port::startPortProgram("quorin"); !started) {
        std::fputs(started.failure().words.c_str(), stderr);
        return 1;
    }

    const base::Result<entry::Command> command =
        entry::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!command) {
        // The refusal quotes the arguments: their control bytes are shown, never sent.
        std::fprintf(stderr, "quorin: %s (quorin --help lists the options)\n",
                     base::printableText(command.failure().words).c_str());
        return 2;
    }
    if (command->asked == entry::Command::Asked::Help) {
        std::fputs(entry::usageText().c_str(), stdout);
        return base::finishStandardOutput("quorin");
    }
    if (command->asked == entry::Command::Asked::Version) {
        std::printf("quorin %s\n", QUORIN_ENTRY_VERSION);
        return base::finishStandardOutput("quorin");
    }
    // A word quorin does not know changes nothing (a launcher or a script may pass one): the
    // window opens as without it, and one line says so.
    if (!command->ignored.empty()) {
        std::fprintf(stderr, "%s\n",
                     entry::ignoredWordsLine("quorin", "quorin --help", command->ignored).c_str());
    }

    const std::optional<std::string> programName = entry::applicationName();
    if (!programName) return 1;
    const std::string& name = *programName;

    // Before the port, the port reader's pipes or the display take a descriptor: a soft limit
    // too low for them leaves the window black and frozen, with no word why.
    if (const base::Result<void> raised = entry::raiseDescriptorLimit(name); !raised) {
        std::fprintf(stderr, "%s\n", raised.failure().words.c_str());
        return 1;
    }

    // Before any window or thread: the one step that may need a privilege, after which the
    // process holds none.
    port::StatusPortAccess access = port::openStatusPort(command->port);
    if (!access.ok()) {
        std::fputs(access.message().c_str(), stderr);
        // A request refused as such (status 2) is the command line's mistake, told on stderr
        // as any other; no box, which would stand for a port that cannot be read.
        if (access.exitStatus() == 2) return 2;
        // Never show cleared boxes as if the port read zero: say why, and stop.
        winsys::qt::showStartupErrorBox(name, name + " cannot read the parallel port",
                                        access.message());
        return access.exitStatus();
    }

    const base::Result<std::unique_ptr<winsys::qt::QtPresenter>> screen =
        winsys::qt::QtPresenter::start(name);
    if (!screen) {
        // No message box: there is no display to show one on. Returning lets `access` close the
        // port (and end a port reader process) as on every other way out.
        std::fprintf(stderr, "%s: %s\n", name.c_str(), screen.failure().words.c_str());
        return 1;
    }
    winsys::WindowSystem system(**screen);
    return framework::applicationMain();
}
