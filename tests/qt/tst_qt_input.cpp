// SPDX-License-Identifier: MIT
// Input under the Qt presenter: keys, clicks, the close box, the system menu and minimising all
// reach the core, and the screen follows the core's state.
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QWindow>
#include <algorithm>

#include "../support/template_builder.h"
#include "qt_test_support.h"
#include "winsys/messages.h"
#include "winsys/pulse_stretcher.h"
#include "winsys/styles.h"

using testing_support::QtCore;
using testing_support::runCoreUntil;
using testing_support::runModalWithin;

namespace {

constexpr std::uint32_t kAboutCommand = 0x0010;

// A shown dialog of two check boxes and a default "Close" button, active for the keyboard.
struct ShownDialog : QtCore {
    ShownDialog() {
        dialog = system.createDialog(testing_support::smallDialog(), 0, &procedure);
        window = widget(dialog);
    }

    bool isActive() { return window != nullptr && QTest::qWaitForWindowActive(window); }
    QCheckBox* box(int id) const { return qobject_cast<QCheckBox*>(control(dialog, id)); }
    int coreCheck(int id) const { return system.find(system.dialogItem(dialog, id))->check; }
    void focus(int id) { system.setFocus(system.dialogItem(dialog, id)); }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(window->windowHandle(), key, modifiers);
    }
    void clickBox(int id, Qt::MouseButton button = Qt::LeftButton) {
        QWidget* target = control(dialog, id);
        // On the indicator: a check box takes clicks on its indicator and its text only.
        const QPoint point = target->mapTo(window, QPoint(4, target->height() / 2));
        QTest::mouseClick(window->windowHandle(), button, Qt::NoModifier, point);
    }
    // Every posted message of the core, dispatched.
    void dispatchPending() {
        while (system.dispatchOne()) {
        }
    }

    winsys::WindowHandle dialog = 0;
    QWidget* window = nullptr;
};

QStringList actionTexts(const QMenu& menu) {
    QStringList texts;
    for (const QAction* action : menu.actions()) {
        texts << (action->isSeparator() ? QString("-") : action->text());
    }
    return texts;
}

}  // namespace

class InputTest : public QObject {
    Q_OBJECT

  private slots:
    void keysAndTheCloseBoxEndTheModalRun_data() {
        QTest::addColumn<int>("focusId");
        QTest::addColumn<int>("key");  // 0: the close box
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<int>("code");
        const Qt::KeyboardModifiers none = Qt::NoModifier;
        QTest::newRow("Enter on the default button")
            << winsys::IDOK << int{Qt::Key_Return} << none << winsys::IDOK;
        QTest::newRow("Enter on a check box: the default button")
            << 10 << int{Qt::Key_Return} << none << winsys::IDOK;
        QTest::newRow("keypad Enter") << 10 << int{Qt::Key_Enter}
                                      << Qt::KeyboardModifiers(Qt::KeypadModifier) << winsys::IDOK;
        QTest::newRow("Space on the focused button")
            << winsys::IDOK << int{Qt::Key_Space} << none << winsys::IDOK;
        QTest::newRow("Escape") << 10 << int{Qt::Key_Escape} << none << winsys::IDCANCEL;
        QTest::newRow("Alt+F4") << 10 << int{Qt::Key_F4} << Qt::KeyboardModifiers(Qt::AltModifier)
                                << winsys::IDCANCEL;
        QTest::newRow("the close box") << 10 << 0 << none << winsys::IDCANCEL;
    }

    void keysAndTheCloseBoxEndTheModalRun() {
        QFETCH(int, focusId);
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(int, code);
        ShownDialog shown;
        QVERIFY(shown.isActive());
        shown.focus(focusId);
        if (key == 0) {
            // The close box only asks: the window stays until the core destroys it.
            QVERIFY(!shown.window->close());
        } else {
            shown.key(Qt::Key(key), modifiers);
        }
        QCOMPARE(runModalWithin(shown.system, shown.dialog), code);
        QVERIFY(shown.window->isVisible());
    }

    void tabMovesTheCoresFocusAndQtFollows_data() {
        QTest::addColumn<int>("tabs");  // negative: Shift+Tab
        QTest::addColumn<int>("focusId");
        QTest::newRow("Tab") << 1 << 10;
        QTest::newRow("Tab, Tab") << 2 << 11;
        QTest::newRow("three Tabs wrap round") << 3 << winsys::IDOK;
        QTest::newRow("Shift+Tab wraps back") << -1 << 11;
    }

    void tabMovesTheCoresFocusAndQtFollows() {
        QFETCH(int, tabs);
        QFETCH(int, focusId);
        ShownDialog shown;
        QVERIFY(shown.isActive());
        QTRY_COMPARE(QApplication::focusWidget(), shown.control(shown.dialog, winsys::IDOK));
        for (int i = 0; i < std::abs(tabs); ++i) {
            if (tabs > 0) {
                shown.key(Qt::Key_Tab);
            } else {
                shown.key(Qt::Key_Backtab, Qt::ShiftModifier);
            }
        }
        QCOMPARE(shown.system.find(shown.dialog)->focus,
                 shown.system.dialogItem(shown.dialog, focusId));
        QTRY_COMPARE(QApplication::focusWidget(), shown.control(shown.dialog, focusId));
    }

    void aClickLeavesTheFocusWhereTheCorePutsIt() {
        QtCore core;
        resources::DialogTemplate dialogTemplate = testing_support::smallDialog();
        dialogTemplate.items[1].style &= ~static_cast<std::uint32_t>(winsys::WS_TABSTOP);  // box 10
        const winsys::WindowHandle dialog =
            core.system.createDialog(dialogTemplate, 0, &core.procedure);
        QWidget* window = core.widget(dialog);
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTRY_COMPARE(QApplication::focusWidget(), core.control(dialog, winsys::IDOK));

        QWidget* box = core.control(dialog, 10);
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          box->mapTo(window, QPoint(4, box->height() / 2)));
        QCOMPARE(core.system.find(core.system.dialogItem(dialog, 10))->check, 1);
        QCOMPARE(core.system.find(dialog)->focus, core.system.dialogItem(dialog, winsys::IDOK));
        QCOMPARE(QApplication::focusWidget(), core.control(dialog, winsys::IDOK));
    }

    void aCheckBoxTogglesInTheCoreAndTheScreenFollowsWithinAFrame_data() {
        QTest::addColumn<bool>("byKeyboard");
        QTest::newRow("mouse click") << false;
        QTest::newRow("Space on the focused box") << true;
    }

    void aCheckBoxTogglesInTheCoreAndTheScreenFollowsWithinAFrame() {
        QFETCH(bool, byKeyboard);
        ShownDialog shown;
        QVERIFY(shown.isActive());
        QCheckBox* box = shown.box(10);
        QVERIFY(box != nullptr);
        const auto toggle = [&] {
            if (byKeyboard) {
                shown.focus(10);
                shown.key(Qt::Key_Space);
            } else {
                shown.clickBox(10);
            }
        };

        toggle();
        QCOMPARE(shown.coreCheck(10), 1);
        QTRY_VERIFY(box->isChecked());
        toggle();
        QCOMPARE(shown.coreCheck(10), 0);
        QTRY_VERIFY(!box->isChecked());
        QCOMPARE(shown.coreCheck(11), 0);
    }

    void onlyTheCoreTogglesABox() {
        // A plain check box: the core leaves its state alone on a click, so the screen must too.
        QtCore core;
        resources::DialogTemplate dialogTemplate = testing_support::smallDialog();
        dialogTemplate.items[1].style =
            (dialogTemplate.items[1].style & ~static_cast<std::uint32_t>(winsys::BS_TYPEMASK)) |
            winsys::BS_CHECKBOX;
        const winsys::WindowHandle dialog =
            core.system.createDialog(dialogTemplate, 0, &core.procedure);
        QWidget* window = core.widget(dialog);
        QVERIFY(QTest::qWaitForWindowActive(window));
        auto* box = qobject_cast<QCheckBox*>(core.control(dialog, 10));
        QVERIFY(box != nullptr);
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          box->mapTo(window, QPoint(4, box->height() / 2)));
        while (core.system.dispatchOne()) {
        }
        QVERIFY(!core.procedure.messagesOf(winsys::WM_COMMAND).empty());  // the click got there
        QTest::qWait(2 * static_cast<int>(winsys::PulseStretcher::kFrame.count()));
        QCOMPARE(core.system.find(core.system.dialogItem(dialog, 10))->check, 0);
        QVERIFY(!box->isChecked());
    }

    void aChangeIsShownAtTheNextPassAndAPulseInsideAFrameForOneFrame() {
        ShownDialog shown;
        QCheckBox* box = shown.box(10);
        QVERIFY(box != nullptr);
        QSignalSpy shownChanges(box, &QAbstractButton::toggled);
        const winsys::WindowHandle handle = shown.system.dialogItem(shown.dialog, 10);
        const auto set = [&](int check) { shown.system.send(handle, winsys::BM_SETCHECK, check); };

        // Leading edge: after a quiet spell, the changes of one pass are one frame, made by the
        // next pass.
        QTest::qWait(2 * static_cast<int>(winsys::PulseStretcher::kFrame.count()));
        for (int tick = 0; tick <= 100; ++tick) set(tick % 2 == 0 ? 1 : 0);
        QVERIFY(!box->isChecked());
        QCoreApplication::processEvents();
        QVERIFY(box->isChecked());
        QCOMPARE(shownChanges.count(), 1);

        // A pulse while the frame period is open: shown for one frame, then the current state.
        set(0);
        set(1);
        QCoreApplication::processEvents();
        QVERIFY(box->isChecked());
        QTRY_VERIFY(!box->isChecked());
        QTRY_VERIFY(box->isChecked());
        QCOMPARE(shownChanges.count(), 3);
        QCOMPARE(shown.coreCheck(10), 1);
    }

    void aWindowThatTakesNoInputIgnoresClicksKeysAndMenus() {
        ShownDialog shown;
        QVERIFY(shown.isActive());
        shown.system.enableWindow(shown.dialog, false);  // as while another window runs modally
        auto* close = qobject_cast<QPushButton*>(shown.control(shown.dialog, winsys::IDOK));
        QVERIFY(close != nullptr);
        QTest::mousePress(shown.window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          close->geometry().center());
        QVERIFY(!close->isDown());
        QTest::mouseRelease(shown.window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                            close->geometry().center());
        shown.clickBox(10);
        shown.key(Qt::Key_Escape);
        shown.clickBox(11, Qt::RightButton);
        shown.dispatchPending();
        QCOMPARE(shown.coreCheck(10), 0);
        QVERIFY(shown.procedure.messagesOf(winsys::WM_COMMAND).empty());
        QVERIFY(!shown.window->findChild<QMenu*>()->isVisible());

        // Once a frame has shown another box's change, the clicked box still shows the core's.
        shown.system.send(shown.system.dialogItem(shown.dialog, 11), winsys::BM_SETCHECK, 1);
        QTRY_VERIFY(shown.box(11)->isChecked());
        QVERIFY(!shown.box(10)->isChecked());
    }

    void theSystemMenuIsTheContextMenu_data() {
        QTest::addColumn<QString>("opening");
        QTest::newRow("right click") << "right click";
        QTest::newRow("Menu key") << "Menu key";
        QTest::newRow("Shift+F10") << "Shift+F10";
    }

    void theSystemMenuIsTheContextMenu() {
        QFETCH(QString, opening);
        ShownDialog shown;
        const winsys::MenuHandle menuHandle = shown.system.systemMenu(shown.dialog, false);
        shown.system.appendMenu(menuHandle, winsys::MF_SEPARATOR, 0, "");
        shown.system.appendMenu(menuHandle, winsys::MF_STRING, kAboutCommand, "&About small...");
        QVERIFY(shown.isActive());

        if (opening == "right click") {
            const QPoint emptySpot(shown.window->width() - 3, shown.window->height() - 3);
            QTest::mouseClick(shown.window->windowHandle(), Qt::RightButton, Qt::NoModifier,
                              emptySpot);
        } else if (opening == "Menu key") {
            shown.key(Qt::Key_Menu);
        } else {
            shown.key(Qt::Key_F10, Qt::ShiftModifier);
        }
        auto* menu = shown.window->findChild<QMenu*>();
        QVERIFY(menu != nullptr);
        QTRY_VERIFY(menu->isVisible());
        QCOMPARE(actionTexts(*menu),
                 QStringList({"&Move", "&Close\tAlt+F4", "-", "&About small..."}));

        QAction* about = menu->actions().last();
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          menu->actionGeometry(about).center());
        QTRY_VERIFY(!menu->isVisible());
        QVERIFY(runCoreUntil(shown.system, [&] {
            const auto commands = shown.procedure.messagesOf(winsys::WM_SYSCOMMAND);
            return std::find(commands.begin(), commands.end(), kAboutCommand) != commands.end();
        }));
    }

    void everyRightPressOpensTheMenuTheSecondOfADoubleClickToo() {
        ShownDialog shown;
        QVERIFY(shown.isActive());
        auto* menu = shown.window->findChild<QMenu*>();
        QVERIFY(menu != nullptr);
        const QPoint spot(shown.window->width() - 3, shown.window->height() - 3);
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonDblClick}) {
            // Qt makes no context menu event of a double click's second press.
            QMouseEvent press(type, spot, shown.window->mapToGlobal(spot), Qt::RightButton,
                              Qt::RightButton, Qt::NoModifier);
            QApplication::sendEvent(shown.window, &press);
            QTRY_VERIFY(menu->isVisible());
            QCOMPARE(menu->pos(), shown.window->mapToGlobal(spot));
            menu->hide();
        }
    }

    void moveWithoutADesktopMoveIsTheKeyboardMoveAndTheWindowFollowsIt() {
        ShownDialog shown;
        QVERIFY(shown.isActive());
        shown.system.chooseSystemMenuItem(shown.dialog, winsys::SC_MOVE);
        shown.dispatchPending();
        const QPoint start = shown.window->mapToGlobal(QPoint(0, 0));
        // No window manager here takes the request, so the core moves the window by keys.
        QVERIFY(shown.system.isMovingByKeyboard(shown.dialog));
        shown.key(Qt::Key_Right);
        shown.key(Qt::Key_Right);
        shown.key(Qt::Key_Down);
        QTRY_COMPARE(shown.window->mapToGlobal(QPoint(0, 0)), start + QPoint(16, 8));
        shown.key(Qt::Key_Return);
        QVERIFY(!shown.system.isMovingByKeyboard(shown.dialog));
        const winsys::Rect& rect = shown.system.find(shown.dialog)->rect;
        QCOMPARE(QPoint(rect.left, rect.top), shown.window->mapToGlobal(QPoint(0, 0)));

        // Moved by the desktop: the core hears where the window is now.
        shown.window->move(shown.window->pos() + QPoint(-30, 20));
        QTRY_COMPARE(shown.system.find(shown.dialog)->rect.left,
                     shown.window->mapToGlobal(QPoint(0, 0)).x());
        QVERIFY(shown.procedure.messagesOf(winsys::WM_COMMAND).empty());
    }

    void timerTicksWakeTheWaitingLoop() {
        ShownDialog shown;
        int ticks = 0;
        shown.procedure.onMessage = [&](winsys::WindowHandle, std::uint32_t message, winsys::WParam,
                                        winsys::LParam) -> std::optional<winsys::LResult> {
            if (message == winsys::WM_TIMER) ++ticks;
            return std::nullopt;
        };
        QVERIFY(shown.system.setTimer(shown.dialog, 1, 2));
        // Nothing but the timer is due: only the presenter's wake-up ends each wait.
        QVERIFY(runCoreUntil(shown.system, [&] { return ticks >= 10; }));
    }

    void minimisingGoesThroughTheCoreBothWays() {
        ShownDialog shown;
        QVERIFY(shown.isActive());
        // The core minimises (a system command) and the window follows.
        shown.system.send(shown.dialog, winsys::WM_SYSCOMMAND, winsys::SC_MINIMIZE);
        QVERIFY(shown.window->isMinimized());
        shown.system.send(shown.dialog, winsys::WM_SYSCOMMAND, winsys::SC_RESTORE);
        QVERIFY(!shown.window->isMinimized());

        // The window manager minimises and restores, and the core hears of it.
        shown.window->showMinimized();
        QVERIFY(runCoreUntil(shown.system, [&] { return shown.system.isMinimised(shown.dialog); }));
        shown.window->showNormal();
        QVERIFY(
            runCoreUntil(shown.system, [&] { return !shown.system.isMinimised(shown.dialog); }));
    }
};

QUORIN_QT_TEST_MAIN(InputTest)
#include "tst_qt_input.moc"
