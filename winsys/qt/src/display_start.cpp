// SPDX-License-Identifier: MIT
// The display probes (libxcb for X, a Unix socket connect for Wayland), the display check
// before the QApplication, and the message handler installed only while Qt starts.
#include "display_start.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QMessageLogContext>
#include <QString>
#include <QtGlobal>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "winsys/qt/qt_presenter.h"

namespace winsys::qt {

// --- The probes --------------------------------------------------------------------------------

namespace {

bool waylandAccepts(const std::string& socketPath) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (socketPath.size() >= sizeof(address.sun_path)) return false;
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    int result = 0;
    do {
        result = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    } while (result < 0 && errno == EINTR);
    ::close(fd);
    return result == 0;
}

}  // namespace

SystemDisplayProbes::~SystemDisplayProbes() {
    if (m_x11 != nullptr) xcb_disconnect(m_x11);
}

DisplayProbes SystemDisplayProbes::probes() {
    return DisplayProbes{[this] { return x11Opens(); }, waylandAccepts};
}

bool SystemDisplayProbes::x11Opens() {
    if (m_x11 != nullptr) return true;
    // Null: DISPLAY and XAUTHORITY as the environment has them, which is what Qt uses too.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection) != 0) {
        xcb_disconnect(connection);  // frees a connection that failed, too
        return false;
    }
    m_x11 = connection;
    return true;
}

// --- The check and the start -------------------------------------------------------------------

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

DisplayCheck::DisplayCheck(const std::string& programName)
    : m_problem(unreachableDisplays(currentDisplayEnvironment(), m_probes.probes())) {
    if (m_problem) *m_problem += "; " + advice(programName);
}

std::unique_ptr<QApplication> startApplication(const std::string& programName, int& argc,
                                               char** argv) {
    const DisplayStartGuard guard(noPlatformLine(programName, currentDisplayEnvironment()));
    return std::make_unique<QApplication>(argc, argv);
}

// --- The guard around Qt's start ---------------------------------------------------------------

namespace {

struct WithheldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};

std::mutex g_mutex;  // Qt may report from its own threads (the xcb event reader) meanwhile
bool g_active = false;
QtMessageHandler g_previous = nullptr;
std::string g_fatalLine;
std::vector<WithheldMessage> g_withheld;

void pass(QtMsgType type, const char* category, const QString& text) {
    const QMessageLogContext context(nullptr, 0, nullptr, category);
    if (g_previous != nullptr) {
        g_previous(type, context, text);
    } else {
        std::fprintf(stderr, "%s\n", qPrintable(text));
    }
}

void holdOrEnd(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    const std::lock_guard lock(g_mutex);
    if (type != QtFatalMsg) {
        g_withheld.push_back(WithheldMessage{type, QByteArray(context.category), text});
        return;
    }
    if (isNoPlatformMessage(text.toStdString())) {
        std::fprintf(stderr, "%s\n", g_fatalLine.c_str());
        std::fflush(stderr);
        std::exit(1);
    }
    // Any other fatal message keeps Qt's own course, with what led up to it.
    for (const WithheldMessage& message : g_withheld) {
        pass(message.type, message.category.constData(), message.text);
    }
    g_withheld.clear();
    pass(type, context.category, text);
}

}  // namespace

bool isNoPlatformMessage(const std::string& message) {
    return message.find("no Qt platform plugin could be initialized") != std::string::npos;
}

DisplayStartGuard::DisplayStartGuard(std::string fatalLine) {
    const std::lock_guard lock(g_mutex);
    if (g_active) throw std::logic_error("only one display start guard may exist at a time");
    g_active = true;
    g_fatalLine = std::move(fatalLine);
    g_withheld.clear();
    g_previous = qInstallMessageHandler(holdOrEnd);
}

DisplayStartGuard::~DisplayStartGuard() {
    std::vector<WithheldMessage> withheld;
    {
        const std::lock_guard lock(g_mutex);
        qInstallMessageHandler(g_previous);
        withheld.swap(g_withheld);
        g_active = false;
    }
    for (const WithheldMessage& message : withheld)
        pass(message.type, message.category.constData(), message.text);
}

}  // namespace winsys::qt
