// SPDX-License-Identifier: MIT
// The start-up error box: a QMessageBox in a child process.
#include "winsys/qt/startup_error_box.h"

#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "display_start.h"

namespace winsys::qt {
namespace {

bool hasDisplay() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    // Platforms that show nothing would leave an invisible box waiting forever.
    if (platform != nullptr && (std::strncmp(platform, "offscreen", 9) == 0 ||
                                std::strncmp(platform, "minimal", 7) == 0)) {
        return false;
    }
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

}  // namespace

void showStartupErrorBox(const std::string& programName, const std::string& title,
                         const std::string& text) {
    if (!hasDisplay()) return;
    // A display named but not there would make Qt abort in the child, with its own lines.
    const DisplayCheck display(programName);
    if (display.problem()) return;
    const pid_t child = fork();
    if (child < 0) return;
    if (child == 0) {
        std::string name = programName;
        int argc = 1;
        char* argv[] = {name.data(), nullptr};
        QApplication app(argc, argv);
        QMessageBox box(QMessageBox::Critical, QString::fromStdString(title),
                        QString::fromStdString(text), QMessageBox::Ok);
        box.exec();
        _exit(0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace winsys::qt
