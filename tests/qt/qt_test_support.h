// SPDX-License-Identifier: MIT
// What every Qt presenter test needs: the process's one presenter, a main routine, bounded runs.
#pragma once

#include <QTest>
#include <QTimer>
#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "../support/recording_procedure.h"
#include "winsys/messages.h"
#include "winsys/qt/qt_presenter.h"
#include "winsys/styles.h"
#include "winsys/window_system.h"

namespace testing_support {

inline winsys::qt::QtPresenter*& presenterSlot() {
    static winsys::qt::QtPresenter* presenter = nullptr;
    return presenter;
}

// The presenter (and the QApplication) that the whole test process shares.
inline winsys::qt::QtPresenter& qtPresenter() { return *presenterSlot(); }

// The process's command line as it was started, Qt's own options included.
inline std::vector<std::string>& processArguments() {
    static std::vector<std::string> arguments;
    return arguments;
}

template <class Test>
int runQtTest(int argc, char** argv) {
    processArguments().assign(argv, argv + argc);
    // QTest would refuse Qt's own options, which some suites are started with on purpose.
    std::vector<char*> forQTest;
    for (int i = 0; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if ((argument == "-platform" || argument == "-style") && i + 1 < argc) {
            ++i;
        } else if (argument != "-reverse") {
            forQTest.push_back(argv[i]);
        }
    }
    const std::unique_ptr<winsys::qt::QtPresenter> presenter =
        winsys::qt::QtPresenter::start("quorin").value();
    presenterSlot() = presenter.get();
    Test test;
    const int failures = QTest::qExec(&test, static_cast<int>(forQTest.size()), forQTest.data());
    presenterSlot() = nullptr;
    return failures;
}

// A window system on the shared presenter with one recording procedure that ends its dialog on
// IDOK and IDCANCEL, as the framework's dialog class does.
struct QtCore {
    QtCore() {
        procedure.onMessage = [this](winsys::WindowHandle window, std::uint32_t message,
                                     winsys::WParam wParam,
                                     winsys::LParam) -> std::optional<winsys::LResult> {
            const int command = winsys::lowWord(wParam);
            if (message == winsys::WM_COMMAND &&
                (command == winsys::IDOK || command == winsys::IDCANCEL)) {
                system.endDialog(window, command);
                return 0;
            }
            return std::nullopt;
        };
    }

    QWidget* widget(winsys::WindowHandle window) const { return screen.widget(window); }
    QWidget* control(winsys::WindowHandle dialog, int id) const {
        return screen.widget(system.dialogItem(dialog, id));
    }

    winsys::qt::QtPresenter& screen = qtPresenter();
    winsys::WindowSystem system{screen};
    RecordingProcedure procedure{system};
};

inline constexpr int kRunTimedOut = -1000;
inline constexpr std::chrono::milliseconds kPatience{5000};

// The modal run's end code, or kRunTimedOut when nothing ended it in time.
inline int runModalWithin(winsys::WindowSystem& system, winsys::WindowHandle dialog) {
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] { system.endDialog(dialog, kRunTimedOut); });
    watchdog.start(kPatience);
    return system.runModal(dialog);
}

// Runs the core's loop until `done`; false when it did not come true in time.
inline bool runCoreUntil(winsys::WindowSystem& system, const std::function<bool()>& done) {
    bool timedOut = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] { timedOut = true; });
    watchdog.start(kPatience);
    system.runUntil([&] { return timedOut || done(); });
    return done();
}

}  // namespace testing_support

#define QUORIN_QT_TEST_MAIN(TestClass) \
    int main(int argc, char** argv) { return testing_support::runQtTest<TestClass>(argc, argv); }
