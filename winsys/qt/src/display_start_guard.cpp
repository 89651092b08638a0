// SPDX-License-Identifier: MIT
// The message handler installed only while the QApplication is made.
#include "display_start_guard.h"

#include <QMessageLogContext>
#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace winsys::qt {
namespace {

struct Held {
    QtMsgType type;
    QByteArray category;
    QString text;
};

std::mutex g_mutex;  // Qt may report from its own threads (the xcb event reader) meanwhile
bool g_active = false;
QtMessageHandler g_previous = nullptr;
std::string g_fatalLine;
std::vector<Held> g_held;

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
        g_held.push_back(Held{type, QByteArray(context.category), text});
        return;
    }
    if (isNoPlatformMessage(text.toStdString())) {
        std::fprintf(stderr, "%s\n", g_fatalLine.c_str());
        std::fflush(stderr);
        std::exit(1);
    }
    // Any other fatal message keeps Qt's own course, with what led up to it.
    for (const Held& held : g_held) pass(held.type, held.category.constData(), held.text);
    g_held.clear();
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
    g_held.clear();
    g_previous = qInstallMessageHandler(holdOrEnd);
}

DisplayStartGuard::~DisplayStartGuard() {
    std::vector<Held> held;
    {
        const std::lock_guard lock(g_mutex);
        qInstallMessageHandler(g_previous);
        held.swap(g_held);
        g_active = false;
    }
    for (const Held& message : held) pass(message.type, message.category.constData(), message.text);
}

}  // namespace winsys::qt
