// SPDX-License-Identifier: MIT
// Which displays the Qt presenter tries before starting Qt, and what it says when none opens.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "display_choice.h"
#include "display_start.h"

using winsys::qt::DisplayEnvironment;
using winsys::qt::DisplayProbes;

namespace {

using Names = std::vector<std::string>;

struct Case {
    DisplayEnvironment environment;
    Names platforms;                  // what Qt tries, in order
    bool x11Opens;                    // the fake X server answers
    std::string waylandSocket;        // the one path a fake compositor listens on ("" none)
    std::optional<std::string> says;  // null: Qt may start
};

constexpr auto unset = std::nullopt;
const std::string kRuntime = "/run/user/1000";

DisplayEnvironment env(std::optional<std::string> platform, std::optional<std::string> x11,
                       std::optional<std::string> wayland,
                       std::optional<std::string> sessionType = unset,
                       std::optional<std::string> runtimeDir = kRuntime,
                       std::optional<std::string> waylandFd = unset) {
    return DisplayEnvironment{platform, x11, wayland, sessionType, runtimeDir, waylandFd};
}

// As QStringList, which QCOMPARE prints when they differ.
QStringList names(const Names& list) {
    QStringList out;
    for (const std::string& name : list) out << QString::fromStdString(name);
    return out;
}

}  // namespace

Q_DECLARE_METATYPE(Case)

class DisplayChoiceTest : public QObject {
    Q_OBJECT

  private slots:
    void choice_data() {
        QTest::addColumn<Case>("c");
        const std::string wayland0 = kRuntime + "/wayland-0";
        // Nothing set: Qt still tries its default platform, xcb.
        QTest::newRow("nothing set")
            << Case{env(unset, unset, unset),
                    {"xcb"},
                    false,
                    "",
                    "cannot open a display: neither DISPLAY nor WAYLAND_DISPLAY is set"};
        QTest::newRow("DISPLAY names no server")
            << Case{env(unset, ":99", unset),
                    {"xcb"},
                    false,
                    "",
                    "cannot open the X display \":99\" (DISPLAY)"};
        QTest::newRow("DISPLAY set but empty is still tried") << Case{
            env(unset, "", unset), {"xcb"}, false, "", "cannot open the X display \"\" (DISPLAY)"};
        QTest::newRow("X server answers")
            << Case{env(unset, ":0", unset), {"xcb"}, true, "", unset};
        // Wayland comes first with WAYLAND_DISPLAY or a wayland session, xcb after it.
        QTest::newRow("compositor answers")
            << Case{env(unset, unset, "wayland-0"), {"wayland", "xcb"}, false, wayland0, unset};
        QTest::newRow("no compositor, X server answers")
            << Case{env(unset, ":0", "wayland-1"), {"wayland", "xcb"}, true, wayland0, unset};
        QTest::newRow("neither answers") << Case{
            env(unset, ":99", "wayland-1"),
            {"wayland", "xcb"},
            false,
            wayland0,
            "cannot open the Wayland display \"wayland-1\" (WAYLAND_DISPLAY) nor the X display "
            "\":99\" (DISPLAY)"};
        QTest::newRow("wayland session without WAYLAND_DISPLAY tries wayland-0") << Case{
            env(unset, unset, unset, "wayland"), {"wayland", "xcb"}, false, wayland0, unset};
        QTest::newRow("absolute WAYLAND_DISPLAY needs no runtime directory") << Case{
            env(unset, unset, "/tmp/w", unset, unset), {"wayland", "xcb"}, false, "/tmp/w", unset};
        QTest::newRow("relative WAYLAND_DISPLAY without a runtime directory") << Case{
            env(unset, unset, "wayland-0", unset, unset),
            {"wayland", "xcb"},
            false,
            wayland0,
            "cannot open the Wayland display \"wayland-0\" (WAYLAND_DISPLAY; XDG_RUNTIME_DIR is "
            "not an absolute path) nor an X display (DISPLAY is not set)"};
        QTest::newRow("relative runtime directory")
            << Case{env(unset, unset, "wayland-0", unset, "run/user"),
                    {"wayland", "xcb"},
                    false,
                    "run/user/wayland-0",
                    "cannot open the Wayland display \"wayland-0\" (WAYLAND_DISPLAY; "
                    "XDG_RUNTIME_DIR is not an absolute path) nor an X display (DISPLAY is not "
                    "set)"};
        QTest::newRow("a handed-down Wayland connection is not probed")
            << Case{env(unset, unset, "wayland-0", unset, kRuntime, "3"),
                    {"wayland", "xcb"},
                    false,
                    "",
                    unset};
        // QT_QPA_PLATFORM replaces Qt's order: a list, names lower-cased, ":arguments" dropped.
        QTest::newRow("QT_QPA_PLATFORM=xcb without DISPLAY")
            << Case{env("xcb", unset, "wayland-0"),
                    {"xcb"},
                    false,
                    wayland0,
                    "cannot open an X display (DISPLAY is not set)"};
        QTest::newRow("a list, tried in order")
            << Case{env("XCB:foo=1;wayland-egl", ":99", "wayland-0"),
                    {"xcb", "wayland-egl"},
                    false,
                    wayland0,
                    unset};
        QTest::newRow("each display named once")
            << Case{env("xcb;;xcb", ":99", unset),
                    {"xcb", "xcb"},
                    false,
                    "",
                    "cannot open the X display \":99\" (DISPLAY)"};
        QTest::newRow("empty QT_QPA_PLATFORM is Qt's order")
            << Case{env("", ":0", unset), {"xcb"}, true, "", unset};
        // Platforms without a display to check are left to Qt.
        QTest::newRow("offscreen")
            << Case{env("offscreen", unset, unset), {"offscreen"}, false, "", unset};
        QTest::newRow("X first, then one we cannot check")
            << Case{env("xcb;eglfs", ":99", unset), {"xcb", "eglfs"}, false, "", unset};
    }

    void choice() {
        QFETCH(Case, c);
        QCOMPARE(names(winsys::qt::platformsToTry(c.environment)), names(c.platforms));
        const DisplayProbes probes{[&] { return c.x11Opens; },
                                   [&](const std::string& path) {
                                       return !c.waylandSocket.empty() && path == c.waylandSocket;
                                   }};
        const std::optional<std::string> says =
            winsys::qt::unreachableDisplays(c.environment, probes);
        QCOMPARE(QString::fromStdString(says.value_or("(Qt may start)")),
                 QString::fromStdString(c.says.value_or("(Qt may start)")));
    }

    // The real Wayland probe: a listening socket accepts, a path without one does not.
    void waylandProbeConnects() {
        QTemporaryDir directory;
        QVERIFY(directory.isValid());
        const std::string path = directory.filePath("wayland-test").toStdString();
        winsys::qt::SystemDisplayProbes system;
        const auto accepts = system.probes().waylandAccepts;
        QVERIFY(!accepts(path));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        QCOMPARE(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
        QCOMPARE(::listen(fd, 1), 0);
        QVERIFY(accepts(path));
        ::close(fd);
    }

    void x11ProbeFailsWithoutServer() {
        const QByteArray saved = qgetenv("DISPLAY");
        qputenv("DISPLAY", ":97");  // no test machine runs a server there
        QVERIFY(!winsys::qt::SystemDisplayProbes().probes().x11Opens());
        qunsetenv("DISPLAY");
        QVERIFY(!winsys::qt::SystemDisplayProbes().probes().x11Opens());
        if (!saved.isNull()) qputenv("DISPLAY", saved);
    }

    // A start that works loses none of Qt's messages: held while the guard stands, then passed on.
    void guardPassesHeldMessagesOn() {
        static QStringList seen;
        seen.clear();
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext& context, const QString& text) {
                seen << QString::fromLatin1(context.category) + ": " + text;
            });
        {
            const winsys::qt::DisplayStartGuard guard("unused");
            qWarning("while Qt starts");
            QVERIFY(seen.isEmpty());
        }
        qInstallMessageHandler(previous);
        QCOMPARE(seen, QStringList{"default: while Qt starts"});
        QVERIFY(winsys::qt::isNoPlatformMessage(
            "This application failed to start because no Qt platform plugin could be "
            "initialized. Reinstalling the application may fix this problem.\n"));
    }
};

QTEST_APPLESS_MAIN(DisplayChoiceTest)
#include "tst_qt_display_choice.moc"
