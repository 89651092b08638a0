// SPDX-License-Identifier: MIT
// The program's real windows under the Qt presenter, as assistive technology reads them (dialogs,
// named boxes with their check states), the focus frame after Tab, and indicators that fit.
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QStyle>
#include <QStyleOptionButton>

#include "../support/template_builder.h"
#include "qt_test_support.h"
#include "resources/module.h"
#include "winsys/pulse_stretcher.h"

using testing_support::QtCore;

namespace {

constexpr std::uint16_t kAbout = 100;
constexpr std::uint16_t kMonitor = 102;
constexpr int kCloseId = winsys::IDOK;
constexpr int kPinIds[] = {1000, 1001, 1002, 1003, 1004};  // Pin 10, 11, 12, 13, 15

resources::DialogTemplate programDialog(std::uint16_t id) {
    const auto data = resources::programModule().find(resources::ResourceType::Dialog, id);
    if (!data)
        throw std::runtime_error("the program's resources have no dialog " + std::to_string(id));
    return resources::decodeDialogTemplate(*data).value();
}

// One of the program's dialogs, shown.
struct ShownProgramDialog : QtCore {
    explicit ShownProgramDialog(std::uint16_t id) {
        dialog = system.createDialog(programDialog(id), 0, &procedure);
        // The About box's template leaves it hidden until its modal run shows it.
        system.showWindow(dialog, true);
        window = widget(dialog);
    }

    bool isActive() { return window != nullptr && QTest::qWaitForWindowActive(window); }
    QImage look(int id) const { return control(dialog, id)->grab().toImage(); }
    void tab() { QTest::keyClick(window->windowHandle(), Qt::Key_Tab); }
    bool focusIsOn(int id) const { return QApplication::focusWidget() == control(dialog, id); }

    winsys::WindowHandle dialog = 0;
    QWidget* window = nullptr;
};

QAccessibleInterface* childNamed(QAccessibleInterface& parent, const QString& name) {
    for (int i = 0; i < parent.childCount(); ++i) {
        QAccessibleInterface* child = parent.child(i);
        if (child != nullptr && child->text(QAccessible::Name) == name) return child;
    }
    return nullptr;
}

}  // namespace

class FocusAndAccessTest : public QObject {
    Q_OBJECT

  private slots:
    void windowsAreExposedAsDialogsWithTheirTitles_data() {
        QTest::addColumn<int>("templateId");
        QTest::addColumn<QString>("title");
        QTest::newRow("the monitor") << int{kMonitor} << "quorin";
        QTest::newRow("the About box") << int{kAbout} << "About quorin";
    }

    void windowsAreExposedAsDialogsWithTheirTitles() {
        QFETCH(int, templateId);
        const auto id = static_cast<std::uint16_t>(templateId);
        QFETCH(QString, title);
        ShownProgramDialog shown(id);
        QVERIFY(shown.window != nullptr);
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(shown.window);
        QVERIFY(window != nullptr);
        QCOMPARE(window->role(), QAccessible::Dialog);
        QCOMPARE(window->text(QAccessible::Name), title);
        // The push button is still Qt's own, inside the dialog.
        const QString button = id == kMonitor ? "Close" : "OK";
        QAccessibleInterface* push = childNamed(*window, button);
        QVERIFY2(push != nullptr, qPrintable(button));
        QCOMPARE(push->role(), QAccessible::PushButton);
        QCOMPARE(push->parent()->object(), shown.window);
    }

    void theMonitorsBoxesKeepTheirNamesAndCheckStates() {
        ShownProgramDialog shown(kMonitor);
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(shown.window);
        QVERIFY(window != nullptr);
        const QString names[] = {"Pin 10", "Pin 11", "Pin 12", "Pin 13", "Pin 15"};
        const bool checked[] = {false, true, false, false, true};
        for (int i = 0; i < 5; ++i) {
            shown.system.send(shown.system.dialogItem(shown.dialog, kPinIds[i]),
                              winsys::BM_SETCHECK, checked[i] ? 1 : 0);
        }
        for (int i = 0; i < 5; ++i) {
            QAccessibleInterface* box = childNamed(*window, names[i]);
            QVERIFY2(box != nullptr, qPrintable(names[i]));
            QCOMPARE(box->role(), QAccessible::CheckBox);
            QVERIFY(box->state().checkable);
            // The screen follows the core's state at its own pace.
            QTRY_COMPARE(bool(box->state().checked), checked[i]);
        }
    }

    void aBoxReadFromOutsideIsTheScreensStateAndTheCoresStaysExact() {
        ShownProgramDialog shown(kMonitor);
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(shown.window);
        QVERIFY(window != nullptr);
        QAccessibleInterface* box = childNamed(*window, "Pin 10");
        QVERIFY(box != nullptr);
        const winsys::WindowHandle pin10 = shown.system.dialogItem(shown.dialog, kPinIds[0]);
        const auto readOver = [&] { return bool(box->state().checked); };
        const auto core = [&] { return shown.system.find(pin10)->check; };
        QTest::qWait(2 *
                     static_cast<int>(winsys::PulseStretcher::kFrame.count()));  // a quiet spell

        // A pulse shorter than a frame: checked and unchecked again within one pass.
        shown.system.send(pin10, winsys::BM_SETCHECK, 1);
        shown.system.send(pin10, winsys::BM_SETCHECK, 0);
        QCOMPARE(core(), 0);
        QVERIFY(!readOver());  // no frame yet
        QCoreApplication::processEvents();
        // The leading frame shows the pulse: assistive technology reads the box checked, as it is
        // on screen, while the core already holds it unchecked; a frame later it reads the core's.
        QVERIFY(readOver());
        QCOMPARE(core(), 0);
        QTRY_VERIFY(!readOver());
    }

    void tabShowsTheFocusFrameWhereTheFocusGoes() {
        ShownProgramDialog shown(kMonitor);
        QVERIFY(shown.isActive());
        QTRY_VERIFY(shown.focusIsOn(kCloseId));
        // Until the keyboard moves the focus, no frame shows where it is.
        QVERIFY(!shown.window->testAttribute(Qt::WA_KeyboardFocusChange));
        const QImage pin10 = shown.look(kPinIds[0]);
        const QImage pin11 = shown.look(kPinIds[1]);

        shown.tab();
        QTRY_VERIFY(shown.focusIsOn(kPinIds[0]));
        QVERIFY(shown.window->testAttribute(Qt::WA_KeyboardFocusChange));
        QVERIFY(shown.look(kPinIds[0]) != pin10);

        shown.tab();
        QTRY_VERIFY(shown.focusIsOn(kPinIds[1]));
        QCOMPARE(shown.look(kPinIds[0]), pin10);
        QVERIFY(shown.look(kPinIds[1]) != pin11);
    }

    void tabOnTheOnlyTabStopShowsItsFocusFrame() {
        ShownProgramDialog shown(kAbout);
        QVERIFY(shown.isActive());
        QTRY_VERIFY(shown.focusIsOn(winsys::IDOK));
        const QImage ok = shown.look(winsys::IDOK);
        shown.tab();
        QTRY_VERIFY(shown.window->testAttribute(Qt::WA_KeyboardFocusChange));
        QVERIFY(shown.focusIsOn(winsys::IDOK));
        // A default button looks focused in some styles already; ours shows the frame as well.
        QTRY_VERIFY(shown.look(winsys::IDOK) != ok);
    }

    void aWindowThatTakesNoInputGetsNoFocusFrames() {
        ShownProgramDialog monitor(kMonitor);
        QVERIFY(monitor.isActive());
        const winsys::WindowHandle about =
            monitor.system.createDialog(programDialog(kAbout), monitor.dialog, &monitor.procedure);
        QVERIFY(about != 0);
        bool marked = true;
        // During the About box's modal run the core drops the monitor's keys, Tab included.
        QTimer::singleShot(0, [&] {
            QTest::keyClick(monitor.window->windowHandle(), Qt::Key_Tab);
            marked = monitor.window->testAttribute(Qt::WA_KeyboardFocusChange);
            monitor.system.endDialog(about, winsys::IDCANCEL);
        });
        QCOMPARE(testing_support::runModalWithin(monitor.system, about), winsys::IDCANCEL);
        QVERIFY(!marked);
    }

    void indicatorsFitInsideTheirBoxes_data() {
        QTest::addColumn<int>("dialogUnitsHigh");
        QTest::newRow("the template's 8 units") << 8;
        QTest::newRow("a box far shorter than the style's indicator") << 4;
        QTest::newRow("a box taller than the indicator") << 20;
    }

    void indicatorsFitInsideTheirBoxes() {
        QFETCH(int, dialogUnitsHigh);
        resources::DialogTemplate dialogTemplate = testing_support::smallDialog();
        dialogTemplate.items[1].cy = static_cast<std::int16_t>(dialogUnitsHigh);
        QtCore core;
        const winsys::WindowHandle dialog =
            core.system.createDialog(dialogTemplate, 0, &core.procedure);
        auto* box = qobject_cast<QCheckBox*>(core.control(dialog, 10));
        QVERIFY(box != nullptr);
        QStyleOptionButton option;
        option.initFrom(box);
        option.text = box->text();
        const QRect indicator =
            box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        QVERIFY2(box->rect().contains(indicator),
                 qPrintable(QString("indicator %1x%2+%3+%4 in a %5x%6 box")
                                .arg(indicator.width())
                                .arg(indicator.height())
                                .arg(indicator.x())
                                .arg(indicator.y())
                                .arg(box->width())
                                .arg(box->height())));
        // Square, and only as much smaller than the style's own as the box needs.
        const int own = QApplication::style()->pixelMetric(QStyle::PM_IndicatorHeight);
        QCOMPARE(indicator.width(), indicator.height());
        QCOMPARE(indicator.height(), std::min(own, box->height()));
    }
};

QUORIN_QT_TEST_MAIN(FocusAndAccessTest)
#include "tst_qt_focus_and_access.moc"
