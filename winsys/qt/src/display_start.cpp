// SPDX-License-Identifier: MIT
// The display check before the QApplication, and the guard around making it.
#include "display_start.h"

#include "display_choice.h"
#include "display_probe.h"
#include "display_start_guard.h"
#include "winsys/qt/qt_presenter.h"

namespace winsys::qt {
namespace {

std::string advice(const std::string& programName) {
    return programName +
           " needs a graphical session (an X or Wayland display); without one, start it under "
           "Xvfb, e.g. xvfb-run " +
           programName;
}

std::string shown(const std::optional<std::string>& value) {
    return value ? "\"" + *value + "\"" : std::string("not set");
}

// What the guard says when Qt gives up on a platform that the check let through.
std::string noPlatformLine(const std::string& programName, const DisplayEnvironment& environment) {
    std::string platforms;
    for (const std::string& platform : platformsToTry(environment)) {
        platforms += (platforms.empty() ? "" : ", ") + platform;
    }
    return programName + ": Qt could start none of its platforms (" + platforms + "; DISPLAY " +
           shown(environment.x11) + ", WAYLAND_DISPLAY " + shown(environment.wayland) + "); " +
           advice(programName);
}

}  // namespace

struct DisplayCheck::Held {
    SystemDisplayProbes probes;
};

DisplayCheck::DisplayCheck(const std::string& programName) : m_held(std::make_unique<Held>()) {
    m_problem = unreachableDisplays(currentDisplayEnvironment(), m_held->probes.probes());
    if (m_problem) *m_problem += "; " + advice(programName);
}

DisplayCheck::~DisplayCheck() = default;

std::unique_ptr<QApplication> startApplication(const std::string& programName, int& argc,
                                               char** argv) {
    const DisplayCheck check(programName);
    if (check.problem()) throw DisplayUnavailable(*check.problem());
    const DisplayStartGuard guard(noPlatformLine(programName, currentDisplayEnvironment()));
    return std::make_unique<QApplication>(argc, argv);  // connected before `check` lets go
}

}  // namespace winsys::qt
