// SPDX-License-Identifier: MIT
// What a dialog looks like under the Qt presenter: geometry, chrome, controls, texts and icons.
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QWindow>
#include <optional>

#include "../support/template_builder.h"
#include "qt_test_support.h"
#include "resources/module.h"
#include "winsys/dialog_units.h"
#include "winsys/messages.h"
#include "winsys/styles.h"

using testing_support::QtCore;

namespace {

std::optional<resources::DialogTemplate> templateNamed(const QString& name) {
    if (name == "small") return testing_support::smallDialog();
    if (name == "monitor") {
        const auto data = resources::programModule().find(resources::ResourceType::Dialog, 102);
        if (data) return resources::decodeDialogTemplate(*data).value();
    }
    return std::nullopt;
}

resources::DialogTemplate withItems(std::vector<resources::DialogItem> items) {
    resources::DialogTemplate result = testing_support::smallDialog();
    result.items = std::move(items);
    return result;
}

resources::DialogItem staticItem(std::u16string text, std::uint32_t style) {
    return testing_support::item(testing_support::ordinal(resources::kStaticClassAtom), -1,
                                 std::move(text), winsys::WS_CHILD | winsys::WS_VISIBLE | style, 7,
                                 7, 80, 8);
}

QRect pixels(int x, int y, int cx, int cy, winsys::BaseUnits base) {
    return QRect(winsys::horizontalPixels(x, base), winsys::verticalPixels(y, base),
                 winsys::horizontalPixels(cx, base), winsys::verticalPixels(cy, base));
}

}  // namespace

class DialogWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void geometryFollowsDialogUnitsOfTheMeasuredFont_data() {
        QTest::addColumn<QString>("templateName");
        QTest::newRow("in-memory dialog") << "small";
        QTest::newRow("the monitor, template 102") << "monitor";
    }

    void geometryFollowsDialogUnitsOfTheMeasuredFont() {
        QFETCH(QString, templateName);
        const std::optional<resources::DialogTemplate> dialogTemplate = templateNamed(templateName);
        QVERIFY(dialogTemplate);
        QtCore core;
        const winsys::WindowHandle dialog =
            core.system.createDialog(*dialogTemplate, 0, &core.procedure);
        QVERIFY(dialog != 0);
        QWidget* window = core.widget(dialog);
        QVERIFY(window != nullptr);

        // The base units come from the font that the window's text is really drawn in.
        const QFontMetrics drawn(window->font());
        const winsys::BaseUnits base{winsys::averageWidthFromExtent(drawn.horizontalAdvance(
                                         "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")),
                                     drawn.height()};
        QVERIFY(base.x > 0 && base.y > 0);
        const winsys::FontMetrics measured =
            core.screen.measureFont(core.system.find(dialog)->font);
        QCOMPARE(measured.averageCharWidth, base.x);
        QCOMPARE(measured.charHeight, base.y);

        QCOMPARE(window->size(), pixels(0, 0, dialogTemplate->cx, dialogTemplate->cy, base).size());
        const std::vector<winsys::WindowHandle>& controls = core.system.find(dialog)->children;
        QCOMPARE(controls.size(), dialogTemplate->items.size());
        for (std::size_t i = 0; i < controls.size(); ++i) {
            const resources::DialogItem& item = dialogTemplate->items[i];
            QWidget* control = core.widget(controls[i]);
            QVERIFY(control != nullptr);
            QCOMPARE(control->parentWidget(), window);
            QCOMPARE(control->geometry(), pixels(item.x, item.y, item.cx, item.cy, base));
            QCOMPARE(control->font(), window->font());
        }
    }

    void chromeOfAFixedCaptionedWindow_data() {
        QTest::addColumn<std::uint32_t>("extraStyle");
        QTest::addColumn<bool>("minimiseButton");
        QTest::addColumn<bool>("maximiseButton");
        QTest::newRow("the monitor's style") << std::uint32_t{0} << false << false;
        QTest::newRow("with a minimise box")
            << std::uint32_t{winsys::WS_MINIMIZEBOX} << true << false;
        QTest::newRow("with a maximise box")
            << std::uint32_t{winsys::WS_MAXIMIZEBOX} << false << true;
    }

    void chromeOfAFixedCaptionedWindow() {
        QFETCH(std::uint32_t, extraStyle);
        QFETCH(bool, minimiseButton);
        QFETCH(bool, maximiseButton);
        resources::DialogTemplate dialogTemplate = testing_support::smallDialog(u"Fish & Chips");
        dialogTemplate.style |= extraStyle;
        QtCore core;
        QWidget* window = core.widget(core.system.createDialog(dialogTemplate, 0, &core.procedure));
        QVERIFY(window != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(window));

        QCOMPARE(window->windowTitle(), QString("Fish & Chips"));
        QCOMPARE(window->minimumSize(), window->size());
        QCOMPARE(window->maximumSize(), window->size());
        const Qt::WindowFlags flags = window->windowFlags();
        QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
        QVERIFY(flags.testFlag(Qt::WindowTitleHint));
        QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QCOMPARE(flags.testFlag(Qt::WindowMinimizeButtonHint), minimiseButton);
        QCOMPARE(flags.testFlag(Qt::WindowMaximizeButtonHint), maximiseButton);
    }

    void ownedWindowsBelongToTheirOwnerUnlessTheyAreAppWindows_data() {
        QTest::addColumn<bool>("owned");
        QTest::addColumn<std::uint32_t>("exStyle");
        QTest::addColumn<bool>("transient");
        QTest::newRow("owned, like the About box") << true << std::uint32_t{0} << true;
        QTest::newRow("owned but WS_EX_APPWINDOW")
            << true << std::uint32_t{winsys::WS_EX_APPWINDOW} << false;
        QTest::newRow("no owner, like the monitor")
            << false << std::uint32_t{winsys::WS_EX_APPWINDOW} << false;
    }

    void ownedWindowsBelongToTheirOwnerUnlessTheyAreAppWindows() {
        QFETCH(bool, owned);
        QFETCH(std::uint32_t, exStyle);
        QFETCH(bool, transient);
        QtCore core;
        const winsys::WindowHandle owner =
            core.system.createDialog(testing_support::smallDialog(u"owner"), 0, &core.procedure);
        resources::DialogTemplate dialogTemplate = testing_support::smallDialog(u"owned");
        dialogTemplate.exStyle = exStyle;
        QWidget* window = core.widget(
            core.system.createDialog(dialogTemplate, owned ? owner : 0, &core.procedure));
        QVERIFY(QTest::qWaitForWindowExposed(window));

        QCOMPARE(window->windowType(), transient ? Qt::Dialog : Qt::Window);
        QWindow* expectedParent = transient ? core.widget(owner)->windowHandle() : nullptr;
        QCOMPARE(window->windowHandle()->transientParent(), expectedParent);
    }

    void controlsAreTheirKinds_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("className");
        QTest::addColumn<bool>("isDefault");
        QTest::newRow("BS_DEFPUSHBUTTON") << winsys::IDOK << "QPushButton" << true;
        QTest::newRow("BS_PUSHBUTTON") << winsys::IDCANCEL << "QPushButton" << false;
        QTest::newRow("BS_AUTOCHECKBOX") << 10 << "QCheckBox" << false;
        QTest::newRow("static") << -1 << "QLabel" << false;
    }

    void controlsAreTheirKinds() {
        QFETCH(int, id);
        QFETCH(QString, className);
        QFETCH(bool, isDefault);
        QtCore core;
        const winsys::WindowHandle dialog = core.system.createDialog(
            withItems(
                {testing_support::button(winsys::IDOK, u"Close", winsys::BS_DEFPUSHBUTTON, 40, 7),
                 testing_support::button(winsys::IDCANCEL, u"Cancel", winsys::BS_PUSHBUTTON, 40,
                                         24),
                 testing_support::button(10, u"Ten", winsys::BS_AUTOCHECKBOX, 7, 7, 30, 8),
                 staticItem(u"label", winsys::SS_LEFT)}),
            0, &core.procedure);
        QWidget* control = core.control(dialog, id);
        QVERIFY(control != nullptr);
        QVERIFY2(control->inherits(qPrintable(className)), control->metaObject()->className());
        auto* push = qobject_cast<QPushButton*>(control);
        QCOMPARE(push != nullptr && push->isDefault(), isDefault);
    }

    // A static's "&" marks its mnemonic and is not shown ("&&" shows one ampersand), so one text
    // serves the label and its key; SS_NOPREFIX is for text whose ampersands are its own.
    void staticsHideMnemonicMarksAndAlignByStyle_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::uint32_t>("style");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<Qt::Alignment>("alignment");
        QTest::newRow("a mnemonic is not shown")
            << "&Name" << std::uint32_t{winsys::SS_LEFT} << "Name" << Qt::Alignment(Qt::AlignLeft);
        QTest::newRow("&& is one ampersand") << "Fish && Chips" << std::uint32_t{winsys::SS_CENTER}
                                             << "Fish & Chips" << Qt::Alignment(Qt::AlignHCenter);
        QTest::newRow("SS_NOPREFIX shows the text as it is")
            << "quorin && &Co" << std::uint32_t{winsys::SS_LEFT | winsys::SS_NOPREFIX}
            << "quorin && &Co" << Qt::Alignment(Qt::AlignLeft);
        QTest::newRow("right aligned") << "0x379" << std::uint32_t{winsys::SS_RIGHT} << "0x379"
                                       << Qt::Alignment(Qt::AlignRight);
    }

    void staticsHideMnemonicMarksAndAlignByStyle() {
        QFETCH(QString, text);
        QFETCH(std::uint32_t, style);
        QFETCH(QString, shown);
        QFETCH(Qt::Alignment, alignment);
        QtCore core;
        const winsys::WindowHandle dialog = core.system.createDialog(
            withItems({staticItem(text.toStdU16String(), style)}), 0, &core.procedure);
        auto* label = qobject_cast<QLabel*>(core.control(dialog, -1));
        QVERIFY(label != nullptr);
        QCOMPARE(label->text(), shown);
        QCOMPARE(label->alignment() & Qt::AlignHorizontal_Mask, alignment);
    }

    // The monitor's two labels (no id: the seventh and eighth controls) name the port read: LPT1's
    // texts fit the template's rectangles as they are, and a longer name or register widens its
    // label on screen until the whole text fits, the label's widget where the core has it.
    void theMonitorsPortLabelsHoldTheirWholeText_data() {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("asInTemplate");
        QTest::newRow("LPT1") << 6 << "LPT1" << true;
        QTest::newRow("a node") << 6 << "parport12" << false;
        QTest::newRow("a long node") << 6 << "parport123456" << false;
        QTest::newRow("an unlisted base") << 6 << "0xDDDC" << false;
        QTest::newRow("LPT1's register") << 7 << "Status Port: 0x379" << true;
        QTest::newRow("the widest register") << 7 << "Status Port: 0xDDDD" << false;
        QTest::newRow("an unlisted node's") << 7 << "Status Port: unknown" << false;
    }

    void theMonitorsPortLabelsHoldTheirWholeText() {
        QFETCH(int, position);
        QFETCH(QString, text);
        QFETCH(bool, asInTemplate);
        const std::optional<resources::DialogTemplate> monitor = templateNamed("monitor");
        QVERIFY(monitor);
        QtCore core;
        const winsys::WindowHandle dialog = core.system.createDialog(*monitor, 0, &core.procedure);
        const winsys::WindowHandle item =
            core.system.dialogItemAt(dialog, static_cast<std::size_t>(position));
        const winsys::Rect inTemplate = core.system.find(item)->rect;
        core.system.setText(item, text.toStdString());
        core.system.widenToFitText(item);
        auto* label = qobject_cast<QLabel*>(core.widget(item));
        QVERIFY(label != nullptr);
        QCOMPARE(label->text(), text);
        const winsys::Rect& rect = core.system.find(item)->rect;
        QCOMPARE(label->geometry(), QRect(rect.left, rect.top, rect.width(), rect.height()));
        if (asInTemplate) QVERIFY(rect == inTemplate);
        const int needed = QFontMetrics(label->font()).size(Qt::TextSingleLine, text).width();
        QVERIFY2(
            needed <= label->width(),
            qPrintable(QString("%1 px of text in a %2 px label").arg(needed).arg(label->width())));
        // One line: a word-wrapped label too narrow for it would need a second.
        QVERIFY(label->heightForWidth(label->width()) <= label->height());
        QVERIFY(label->x() >= 0 && label->x() + label->width() <= label->parentWidget()->width());
    }

    void iconsShowTheirImages() {
        constexpr std::uint32_t red = 0xFFFF0000;
        constexpr std::uint32_t green = 0xFF00FF00;
        constexpr std::uint32_t blue = 0xFF0000FF;
        QtCore core;
        const winsys::IconHandle icon = core.system.createIcon(
            {winsys::IconBitmap{16, 16, std::vector<std::uint32_t>(16 * 16, red)},
             winsys::IconBitmap{32, 32, std::vector<std::uint32_t>(32 * 32, blue)}});
        const winsys::IconHandle smallIcon = core.system.createIcon(
            {winsys::IconBitmap{16, 16, std::vector<std::uint32_t>(16 * 16, green)}});
        core.system.setIconLoader([icon](std::uint16_t id) { return id == 128 ? icon : 0; });
        resources::DialogItem iconItem = staticItem(u"", winsys::SS_ICON);
        iconItem.title = testing_support::ordinal(128);
        const winsys::WindowHandle dialog =
            core.system.createDialog(withItems({iconItem}), 0, &core.procedure);
        core.system.send(dialog, winsys::WM_SETICON, 1, static_cast<winsys::LParam>(icon));
        core.system.send(dialog, winsys::WM_SETICON, 0, static_cast<winsys::LParam>(smallIcon));

        // An icon static shows the 32x32 image at its top-left corner, at the icon's size.
        auto* label = qobject_cast<QLabel*>(core.control(dialog, -1));
        QVERIFY(label != nullptr);
        const winsys::Rect rect = core.system.find(core.system.dialogItem(dialog, -1))->rect;
        QCOMPARE(label->geometry(), QRect(rect.left, rect.top, 32, 32));
        const QImage shown = label->pixmap().toImage();
        QCOMPARE(shown.size(), QSize(32, 32));
        QCOMPARE(shown.pixel(16, 16), blue);

        // The window icon offers the images of both icons, the small icon's at its own size.
        const QIcon windowIcon = core.widget(dialog)->windowIcon();
        QCOMPARE(windowIcon.pixmap(QSize(16, 16)).toImage().pixel(8, 8), green);
        QCOMPARE(windowIcon.pixmap(QSize(32, 32)).toImage().pixel(16, 16), blue);
    }

    void aWindowDisabledForAModalRunKeepsItsLook() {
        QtCore core;
        const winsys::WindowHandle dialog =
            core.system.createDialog(testing_support::smallDialog(), 0, &core.procedure);
        core.system.enableWindow(dialog, false);  // what another window's modal run does
        QVERIFY(!core.system.acceptsInput(dialog));
        QVERIFY(core.control(dialog, 10)->isEnabled());
        QVERIFY(core.control(dialog, winsys::IDOK)->isEnabled());

        core.system.enableWindow(core.system.dialogItem(dialog, 10), false);
        QVERIFY(!core.control(dialog, 10)->isEnabled());
        QVERIFY(core.control(dialog, 11)->isEnabled());
    }

    void destroyingAWindowDeletesItsWidgets() {
        QtCore core;
        const winsys::WindowHandle dialog =
            core.system.createDialog(testing_support::smallDialog(), 0, &core.procedure);
        const QPointer<QWidget> window = core.widget(dialog);
        const QPointer<QWidget> box = core.control(dialog, 10);
        QVERIFY(window && box);
        core.system.destroyWindow(dialog);
        QVERIFY(window.isNull());
        QVERIFY(box.isNull());
        QCOMPARE(core.widget(dialog), nullptr);
    }

    void aCoreThatGoesAwayTakesItsWindows() {
        QPointer<QWidget> window;
        {
            QtCore core;
            window = core.widget(
                core.system.createDialog(testing_support::smallDialog(), 0, &core.procedure));
            QVERIFY(window);
        }
        QVERIFY(window.isNull());
    }
};

QUORIN_QT_TEST_MAIN(DialogWindowTest)
#include "tst_qt_dialog_window.moc"
