// SPDX-License-Identifier: MIT
// The Qt presenter hands Qt the program name only: Qt's options on the command line change nothing.
#include <QApplication>
#include <QStyle>
#include <algorithm>

#include "qt_test_support.h"

class CommandLineTest : public QObject {
    Q_OBJECT

  private slots:
    void qtSeesOnlyTheProgramName() {
        QCOMPARE(QCoreApplication::arguments(), QStringList{"quorin"});
        QCOMPARE(QCoreApplication::applicationName(), QString("quorin"));
    }

    void qtOptionsOnTheCommandLineChangeNothing() {
        const std::vector<std::string>& given = testing_support::processArguments();
        if (std::find(given.begin(), given.end(), "-platform") == given.end()) {
            QSKIP(
                "started without Qt's options; ctest gives -platform xcb -style windows -reverse");
        }
        // The environment still chooses the platform, and no option reached Qt.
        QCOMPARE(QGuiApplication::platformName(), qEnvironmentVariable("QT_QPA_PLATFORM"));
        QCOMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);
        QVERIFY2(QApplication::style()->name().compare("windows", Qt::CaseInsensitive) != 0,
                 qPrintable(QApplication::style()->name()));
    }
};

QUORIN_QT_TEST_MAIN(CommandLineTest)
#include "tst_qt_command_line.moc"
