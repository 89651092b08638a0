// SPDX-License-Identifier: MIT
// Dialogs from templates: geometry in dialog units, creation order, focus, keys and closing.
#include <gtest/gtest.h>

#include "../support/recording_procedure.h"
#include "../support/rect_printing.h"
#include "../support/template_builder.h"
#include "winsys/dialog_units.h"
#include "winsys/headless/headless_presenter.h"
#include "winsys/messages.h"
#include "winsys/styles.h"

using testing_support::RecordingProcedure;
using winsys::Key;
using winsys::headless::HeadlessPresenter;

TEST(DialogUnits, ConvertWithRoundingHalfAwayFromZero) {
    struct Case {
        int a, b, c, expected;
    };
    for (const Case& c : std::initializer_list<Case>{
             {7, 6, 4, 11},     // 10.5 rounds up
             {5, 6, 4, 8},      // 7.5 rounds up
             {1, 6, 4, 2},      // 1.5
             {-7, 6, 4, -11},   // away from zero below zero too
             {131, 6, 4, 197},  // 196.5
             {86, 13, 8, 140},  // 139.75
             {0, 13, 8, 0},
         }) {
        EXPECT_EQ(winsys::mulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
    }
    EXPECT_EQ(winsys::averageWidthFromExtent(311), 6);  // 5.98
    EXPECT_EQ(winsys::averageWidthFromExtent(285), 5);  // 5.48
}

class DialogManager : public ::testing::Test {
  protected:
    HeadlessPresenter screen;
    winsys::WindowSystem system{screen};
    RecordingProcedure procedure{system};

    winsys::WindowHandle create(
        const resources::DialogTemplate& t = testing_support::smallDialog()) {
        return system.createDialog(t, 0, &procedure);
    }
    // WM_COMMAND ids that reached the dialog, in order.
    std::vector<std::uint16_t> commands() const { return procedure.commandIds(); }
    void drain() { testing_support::dispatchPending(system); }
};

TEST_F(DialogManager, BuildsControlsInTemplateOrderAtTheirPixelRectangles) {
    const winsys::WindowHandle dialog = create();
    const winsys::Window* window = system.find(dialog);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->kind, winsys::WindowKind::Dialog);
    EXPECT_EQ(window->text, "small");
    // Base units 6 x 13: 100 x 60 units are 150 x 98 pixels (97.5 rounds up).
    EXPECT_EQ(system.clientRect(dialog), (winsys::Rect{0, 0, 150, 98}));

    struct Expected {
        int id;
        winsys::WindowKind kind;
        const char* text;
        winsys::Rect rect;
    };
    const Expected expected[] = {
        {winsys::IDOK, winsys::WindowKind::Button, "Close", {60, 11, 135, 34}},
        {10, winsys::WindowKind::Button, "Ten", {11, 11, 56, 24}},
        {11, winsys::WindowKind::Button, "Eleven", {11, 28, 56, 41}},
        {-1, winsys::WindowKind::Static, "label", {11, 49, 56, 62}},
    };
    ASSERT_EQ(window->children.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const winsys::Window* control = system.find(window->children[i]);
        EXPECT_EQ(control->id, expected[i].id) << i;
        EXPECT_EQ(control->kind, expected[i].kind) << i;
        EXPECT_EQ(control->text, expected[i].text) << i;
        EXPECT_EQ(control->rect, expected[i].rect) << i;
    }
}

TEST_F(DialogManager, SendsInitDialogAndFocusesTheFirstTabStop) {
    const winsys::WindowHandle dialog = create();
    ASSERT_FALSE(procedure.received.empty());
    EXPECT_EQ(procedure.received.front().message, winsys::WM_INITDIALOG);
    EXPECT_EQ(system.find(dialog)->focus, system.dialogItem(dialog, winsys::IDOK));
}

TEST_F(DialogManager, RefusesATemplateWithAControlClassItDoesNotHave) {
    resources::DialogTemplate t = testing_support::smallDialog();
    t.items.push_back(testing_support::item(testing_support::named(u"SysListView32"), 5, u"",
                                            winsys::WS_CHILD, 0, 0, 10, 10));
    EXPECT_EQ(create(t), 0u);
    EXPECT_TRUE(system.topLevelWindows().empty());
}

TEST_F(DialogManager, KeysBecomeTheDialogsCommands) {
    const winsys::WindowHandle dialog = create();
    system.pressKey(dialog, Key::Enter);   // the default push button
    system.pressKey(dialog, Key::Escape);  // cancel
    system.pressKey(dialog, Key::Tab);     // focus to "Ten"
    system.pressKey(dialog, Key::Space);   // toggles it and tells the dialog
    drain();
    EXPECT_EQ(commands(), (std::vector<std::uint16_t>{winsys::IDOK, winsys::IDCANCEL, 10}));
    EXPECT_EQ(screen.checkState(dialog, 10), 1);
    EXPECT_EQ(system.find(dialog)->focus, system.dialogItem(dialog, 10));
}

TEST_F(DialogManager, TabWalksTheTabStopsInTemplateOrderAndWraps) {
    const winsys::WindowHandle dialog = create();
    std::vector<int> visited;
    for (int i = 0; i < 4; ++i) {
        system.pressKey(dialog, Key::Tab);
        visited.push_back(system.find(system.find(dialog)->focus)->id);
    }
    EXPECT_EQ(visited, (std::vector<int>{10, 11, winsys::IDOK, 10}));
    system.pressKey(dialog, Key::BackTab);
    EXPECT_EQ(system.find(system.find(dialog)->focus)->id, winsys::IDOK);
}

TEST_F(DialogManager, ClickingAnAutoCheckBoxTogglesItAndNotifiesTheDialog) {
    const winsys::WindowHandle dialog = create();
    screen.click(dialog, 11);
    screen.click(dialog, 11);
    screen.click(dialog, 10);
    drain();
    EXPECT_EQ(screen.checkState(dialog, 11), 0);
    EXPECT_EQ(screen.checkState(dialog, 10), 1);
    EXPECT_EQ(commands(), (std::vector<std::uint16_t>{11, 11, 10}));
}

TEST_F(DialogManager, CloseBoxAndSystemMenuCloseCancelTheDialog) {
    const winsys::WindowHandle dialog = create();
    system.showWindow(dialog, true);
    screen.closeBox(dialog);
    screen.chooseSystemMenuItem(dialog, winsys::SC_CLOSE);
    drain();
    // Each goes system command -> close request -> cancel command.
    EXPECT_EQ(procedure.messagesOf(winsys::WM_SYSCOMMAND),
              (std::vector<std::uint32_t>{winsys::SC_CLOSE, winsys::SC_CLOSE}));
    EXPECT_EQ(procedure.messagesOf(winsys::WM_CLOSE).size(), 2u);
    EXPECT_EQ(commands(), (std::vector<std::uint16_t>{winsys::IDCANCEL, winsys::IDCANCEL}));
}

TEST_F(DialogManager, ADisabledOrHiddenDialogTakesNoInput) {
    const winsys::WindowHandle dialog = create();
    system.enableWindow(dialog, false);
    screen.click(dialog, 10);
    system.pressKey(dialog, Key::Escape);
    screen.closeBox(dialog);
    drain();
    EXPECT_EQ(screen.checkState(dialog, 10), 0);
    EXPECT_TRUE(commands().empty());
    EXPECT_TRUE(procedure.messagesOf(winsys::WM_SYSCOMMAND).empty());
}

TEST_F(DialogManager, SystemMenuOfAFixedDialogHoldsMoveAndCloseThenAppendedItems) {
    const winsys::WindowHandle dialog = create();
    const winsys::MenuHandle menu = system.systemMenu(dialog, false);
    ASSERT_NE(menu, 0u);
    EXPECT_EQ(screen.systemMenuTexts(dialog),
              (std::vector<std::string>{"&Move", "&Close\tAlt+F4"}));
    system.appendMenu(menu, winsys::MF_SEPARATOR, 0, "");
    system.appendMenu(menu, winsys::MF_STRING, 0x10, "&About");
    EXPECT_EQ(screen.systemMenuTexts(dialog),
              (std::vector<std::string>{"&Move", "&Close\tAlt+F4", "-", "&About"}));
    // Reverting gives back the system's own items.
    EXPECT_EQ(system.systemMenu(dialog, true), 0u);
    EXPECT_EQ(screen.systemMenuTexts(dialog),
              (std::vector<std::string>{"&Move", "&Close\tAlt+F4"}));
}

TEST_F(DialogManager, AWindowWithoutSystemMenuStyleHasNone) {
    resources::DialogTemplate t = testing_support::smallDialog();
    t.style &= ~static_cast<std::uint32_t>(winsys::WS_SYSMENU);
    EXPECT_EQ(system.systemMenu(create(t), false), 0u);
}

TEST_F(DialogManager, AnIconStaticTakesTheIconsSizeAtItsTemplateCorner) {
    resources::DialogTemplate t = testing_support::smallDialog();
    resources::DialogItem icon = testing_support::item(
        testing_support::ordinal(resources::kStaticClassAtom), 20, u"",
        winsys::WS_CHILD | winsys::WS_VISIBLE | winsys::SS_ICON, 7, 40, 20, 20);
    icon.title = testing_support::ordinal(128);
    t.items.push_back(icon);
    const winsys::WindowHandle dialog = create(t);
    const winsys::Window* control = system.find(system.dialogItem(dialog, 20));
    ASSERT_NE(control, nullptr);
    // 7, 40 dialog units at 6x13 base units: 11, 65; the 20x20 units would be 30x33 pixels.
    EXPECT_EQ(control->rect, (winsys::Rect{11, 65, 11 + 32, 65 + 32}));
    EXPECT_EQ(winsys::WindowSystem::systemMetric(winsys::SM_CXICON), 32);
    EXPECT_EQ(winsys::WindowSystem::systemMetric(winsys::SM_CYICON), 32);
}

// A control without an id is reached by its place in the template; of the controls, only a
// label that shows text is widened to it.
TEST_F(DialogManager, ControlsAreFoundByTemplatePositionAndOnlyLabelsWidenToTheirText) {
    const winsys::WindowHandle dialog = create();
    const std::vector<winsys::WindowHandle> children = system.find(dialog)->children;
    for (std::size_t i = 0; i < children.size(); ++i) {
        EXPECT_EQ(system.dialogItemAt(dialog, i), children[i]) << i;
    }
    EXPECT_EQ(system.dialogItemAt(dialog, children.size()), 0u);
    EXPECT_EQ(system.dialogItemAt(children[0], 0), 0u) << "a control has no controls";

    // 20 characters of 5 px: 100 px, wider than every control of the dialog.
    const std::string wide(20, 'W');
    for (const winsys::WindowHandle control : children) system.setText(control, wide);
    const winsys::Rect label = system.find(children[3])->rect;
    for (const winsys::WindowHandle control : children) {
        const winsys::Rect before = system.find(control)->rect;
        system.widenToFitText(control);
        if (control == children[3]) {
            EXPECT_EQ(system.find(control)->rect,
                      (winsys::Rect{label.left, label.top, label.left + 100, label.bottom}));
        } else {
            EXPECT_EQ(system.find(control)->rect, before) << "a button is never widened";
        }
    }
    // Shorter again: it keeps the room it was given.
    system.setText(children[3], "x");
    system.widenToFitText(children[3]);
    EXPECT_EQ(system.find(children[3])->rect.width(), 100);
}
