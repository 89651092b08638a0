// SPDX-License-Identifier: MIT
// The Qt presenter's wake-up on each event dispatcher: the wait ends at the deadline, not before.
#include <glib.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <stdexcept>

#include "wake_up.h"

using namespace std::chrono_literals;
using std::chrono::nanoseconds;

namespace {

nanoseconds now() { return std::chrono::steady_clock::now().time_since_epoch(); }

// One pass of the loop, as the presenter makes it; a loop that never woke is ended by a timer,
// which the test then reports instead of hanging.
bool onePassEndedByTheWakeUp() {
    bool rescued = false;
    QTimer rescue;
    rescue.setSingleShot(true);
    QObject::connect(&rescue, &QTimer::timeout, [&] { rescued = true; });
    rescue.start(5s);
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return !rescued;
}

}  // namespace

class WakeUpTest : public QObject {
    Q_OBJECT

  private slots:
    void theDispatcherChoosesTheKind() {
        const auto wakeUp = winsys::qt::makeWakeUp().value();
        const bool glib = QAbstractEventDispatcher::instance()->inherits("QEventDispatcherGlib");
        // The suite runs once as Qt starts by default and once with QT_NO_GLIB=1.
        QCOMPARE(glib, qEnvironmentVariableIsEmpty("QT_NO_GLIB"));
        QCOMPARE(dynamic_cast<winsys::qt::GlibWakeUp*>(wakeUp.get()) != nullptr, glib);
        QCOMPARE(dynamic_cast<winsys::qt::TimerfdWakeUp*>(wakeUp.get()) != nullptr, !glib);
    }

    void aDeadlineEndsTheWaitNotBefore_data() {
        QTest::addColumn<int>("microseconds");
        QTest::newRow("under a millisecond") << 300;
        QTest::newRow("one period") << 2000;
        QTest::newRow("longer than glib rounds") << 7500;
    }

    void aDeadlineEndsTheWaitNotBefore() {
        QFETCH(int, microseconds);
        const auto wakeUp = winsys::qt::makeWakeUp().value();
        QCoreApplication::processEvents();  // nothing else is left to wake the loop
        const nanoseconds deadline = now() + std::chrono::microseconds(microseconds);
        wakeUp->arm(deadline);
        QVERIFY(onePassEndedByTheWakeUp());
        QVERIFY(now() >= deadline);
    }

    void aPassedDeadlineEndsTheWaitAtOnce() {
        const auto wakeUp = winsys::qt::makeWakeUp().value();
        wakeUp->arm(now() - 1ms);
        QVERIFY(onePassEndedByTheWakeUp());
    }

    void aDisarmedWakeUpLeavesTheWaitToOtherEvents() {
        const auto wakeUp = winsys::qt::makeWakeUp().value();
        QCoreApplication::processEvents();
        wakeUp->arm(now() + 1ms);
        wakeUp->disarm();
        bool timerFired = false;
        QTimer::singleShot(30ms, [&] { timerFired = true; });
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QVERIFY(timerFired);
    }

    void aGlibWakeUpHandsThePollBack() {
        if (!QAbstractEventDispatcher::instance()->inherits("QEventDispatcherGlib")) {
            QSKIP("Qt runs on another event dispatcher here");
        }
        GMainContext* context = g_main_context_default();
        const GPollFunc before = g_main_context_get_poll_func(context);
        {
            winsys::qt::GlibWakeUp wakeUp;
            QVERIFY(g_main_context_get_poll_func(context) != before);
            // Its poll function can stand for one only.
            QVERIFY_THROWS_EXCEPTION(std::logic_error, winsys::qt::GlibWakeUp{});
        }
        QVERIFY(g_main_context_get_poll_func(context) == before);
    }
};

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    WakeUpTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_qt_wake_up.moc"
