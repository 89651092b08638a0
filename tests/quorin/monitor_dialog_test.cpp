// SPDX-License-Identifier: MIT
// The monitor dialog's initialisation, window chrome and ending, on the headless presenter.
#include <gtest/gtest.h>

#include "../support/dialog_endings.h"
#include "../support/edited_module.h"
#include "../support/rect_printing.h"
#include "quorin_fixture.h"
#include "winsys/styles.h"

using namespace std::chrono_literals;
using resources::ResourceType;
using winsys::Key;

class MonitorDialog : public QuorinFixture {
  protected:
    // Runs the monitor with `steps`, then closes it with Escape.
    void run(ObservedQuorinDlg& dialog, std::function<void(winsys::WindowHandle)> steps) {
        screen.then([&, steps] { steps(dialog.handle()); });
        screen.then([&] { screen.pressKey(dialog.handle(), Key::Escape); });
        dialog.doModal();
    }
    winsys::WindowHandle about() const { return screen.windowWithCaption("About quorin"); }
};

TEST_F(MonitorDialog, InitialisationAppendsAboutSetsOneIconAndFocusesClose) {
    ObservedQuorinDlg dialog;
    run(dialog, [&](winsys::WindowHandle h) {
        const winsys::Window* window = system.find(h);
        EXPECT_EQ(window->text, "quorin");
        EXPECT_EQ(screen.systemMenuTexts(h),
                  (std::vector<std::string>{"&Move", "&Close\tAlt+F4", "-", "&About quorin..."}));
        const auto& items = system.menuItems(window->systemMenu);
        EXPECT_EQ(items.back().id, std::uint32_t{IDM_ABOUT});
        EXPECT_NE(dialog.m_hIcon, 0u);
        EXPECT_EQ(window->bigIcon, dialog.m_hIcon);
        EXPECT_EQ(window->smallIcon, dialog.m_hIcon);
        EXPECT_EQ(system.send(h, framework::WM_QUERYDRAGICON),
                  static_cast<framework::LResult>(dialog.m_hIcon));
        EXPECT_EQ(window->focus, system.dialogItem(h, winsys::IDOK));
    });
}

// The two labels, which have no id, name the port the start-up opened, and each tick reads that
// port's register; for LPT1 they keep the template's own text and rectangles. A label too narrow
// for its text is widened on screen, a centred one to both sides (here a character is 5 px; the
// labels are 53 and 96 px wide at 72 and 50 in a 197 px client area).
TEST_F(MonitorDialog, TheLabelsNameThePortReadWholeAndTheTicksReadItsRegister) {
    struct Case {
        port::PortIdentity opened;
        const char* name;
        const char* status;
        winsys::Rect nameRect;
        winsys::Rect statusRect;
    };
    const winsys::Rect nameInTemplate{72, 98, 125, 111};
    const winsys::Rect statusInTemplate{50, 117, 146, 130};
    for (const Case& c : std::vector<Case>{
             {{}, "LPT1", "Status Port: 0x379", nameInTemplate, statusInTemplate},
             {{"parport1", 0xe011},
              "parport1",
              "Status Port: 0xE011",
              nameInTemplate,
              statusInTemplate},
             {{"0xD010", 0xd011},
              "0xD010",
              "Status Port: 0xD011",
              nameInTemplate,
              statusInTemplate},
             // 100 px of text: 4 more to the right.
             {{"parport2", 0},
              "parport2",
              "Status Port: unknown",
              nameInTemplate,
              {50, 117, 150, 130}},
             // 60 px of text: 3 more to the left, 4 to the right.
             {{"parport12345", 0xe011},
              "parport12345",
              "Status Port: 0xE011",
              {69, 98, 129, 111},
              statusInTemplate},
         }) {
        testing_support::FakePort opened(c.opened);
        opened.value = 0x58;
        ObservedQuorinDlg dialog;
        screen.then([&] {
            const winsys::WindowHandle h = dialog.handle();
            const winsys::Window* name = system.find(system.dialogItemAt(h, 6));
            const winsys::Window* status = system.find(system.dialogItemAt(h, 7));
            ASSERT_TRUE(name != nullptr && status != nullptr);
            EXPECT_EQ(name->text, c.name);
            EXPECT_EQ(status->text, c.status);
            EXPECT_EQ(name->rect, c.nameRect) << c.name;
            EXPECT_EQ(status->rect, c.statusRect) << c.status;
            EXPECT_LE(screen.textWidth(*name), name->rect.width()) << c.name;
            EXPECT_LE(screen.textWidth(*status), status->rect.width()) << c.status;
            screen.advance(4ms);
        });
        screen.then([&] {
            EXPECT_EQ(dialog.m_status, 0x58) << c.name;
            EXPECT_EQ(boxes(dialog.handle()), (std::vector<int>{1, 0, 0, 1, 1})) << c.name;
            screen.pressKey(dialog.handle(), Key::Escape);
        });
        dialog.doModal();
        ASSERT_FALSE(opened.ports.empty()) << c.name;
        for (const std::uint16_t read : opened.ports)
            EXPECT_EQ(read, c.opened.statusPort) << c.name;
        EXPECT_EQ(system.find(dialog.handle()), nullptr);
    }
}

TEST_F(MonitorDialog, TheAboutEntryIsAppendedOnlyWhenString101HasText) {
    struct Case {
        const char* table;
        std::optional<std::map<std::uint16_t, std::u16string>> block;  // none: no block at all
        std::vector<std::string> menu;
    };
    const std::vector<std::string> standard{"&Move", "&Close\tAlt+F4"};
    const Case cases[] = {
        {"no block for 101", std::nullopt, standard},
        {"101 empty between texts", {{{100, u"before"}, {102, u"after"}}}, standard},
        {"101 with another text", {{{101, u"&Info"}}}, {"&Move", "&Close\tAlt+F4", "-", "&Info"}},
    };
    for (const Case& c : cases) {
        testing_support::EditedModule edited(resources::programModule());
        const std::uint16_t block = testing_support::stringBlockId(IDS_ABOUT_MENU);
        if (c.block) {
            edited.replace(ResourceType::String, block, testing_support::stringBlock(*c.block));
        } else {
            edited.remove(ResourceType::String, block);
        }
        framework::setProgramResources(&edited.module());
        ObservedQuorinDlg dialog;
        run(dialog, [&](winsys::WindowHandle h) {
            EXPECT_EQ(screen.systemMenuTexts(h), c.menu) << c.table;
        });
    }
}

TEST_F(MonitorDialog, WithoutASystemMenuNoneIsMadeForTheAboutEntry) {
    testing_support::EditedModule edited(resources::programModule());
    std::vector<std::uint8_t> monitor = edited.data(ResourceType::Dialog, IDD_MONITOR);
    ASSERT_GE(monitor.size(), 16u);
    ASSERT_EQ(monitor[2] | monitor[3] << 8, 0xFFFF) << "an extended template, style at byte 12";
    monitor[14] &= static_cast<std::uint8_t>(~(winsys::WS_SYSMENU >> 16));
    edited.replace(ResourceType::Dialog, IDD_MONITOR, monitor);
    framework::setProgramResources(&edited.module());
    ObservedQuorinDlg dialog;
    run(dialog, [&](winsys::WindowHandle h) {
        const winsys::Window* window = system.find(h);
        EXPECT_EQ(window->style & winsys::WS_SYSMENU, 0u);
        EXPECT_EQ(window->systemMenu, 0u);
        EXPECT_TRUE(screen.systemMenuTexts(h).empty());
        // The rest of the initialisation still happens.
        EXPECT_EQ(window->bigIcon, dialog.m_hIcon);
    });
}

// A template cut short: its first `length` bytes.
static std::vector<std::uint8_t> truncated(std::vector<std::uint8_t> data, std::size_t length) {
    data.resize(length);
    return data;
}

TEST_F(MonitorDialog, AMonitorTemplateThatCannotBeDecodedEndsTheRunWithOneLine) {
    testing_support::EditedModule edited(resources::programModule());
    edited.replace(ResourceType::Dialog, IDD_MONITOR,
                   truncated(edited.data(ResourceType::Dialog, IDD_MONITOR), 30));
    framework::setProgramResources(&edited.module());
    ObservedQuorinDlg dialog;
    testing::internal::CaptureStderr();
    EXPECT_EQ(dialog.doModal(), -1);
    const std::string error = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(system.topLevelWindows().empty());
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
    EXPECT_NE(error.find("dialog 102 not shown: its template cannot be decoded"), std::string::npos)
        << error;
}

TEST_F(MonitorDialog, AnAboutTemplateThatCannotBeDecodedLeavesTheMonitorRunning) {
    testing_support::EditedModule edited(resources::programModule());
    edited.replace(ResourceType::Dialog, IDD_ABOUT,
                   truncated(edited.data(ResourceType::Dialog, IDD_ABOUT), 10));
    framework::setProgramResources(&edited.module());
    ObservedQuorinDlg dialog;
    std::string error;
    screen.then([&] {
        testing::internal::CaptureStderr();
        screen.chooseSystemMenuItem(dialog.handle(), IDM_ABOUT);
    });
    screen.then([&] {
        error = testing::internal::GetCapturedStderr();
        EXPECT_EQ(screen.openWindows(), std::vector<winsys::WindowHandle>{dialog.handle()});
        port.value = 0x40;
        screen.advance(2ms);
    });
    screen.then([&] {
        EXPECT_EQ(boxes(dialog.handle()), (std::vector<int>{1, 0, 0, 0, 0})) << "still sampling";
        screen.pressKey(dialog.handle(), Key::Escape);
    });
    EXPECT_EQ(dialog.doModal(), winsys::IDCANCEL);
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
    EXPECT_NE(error.find("dialog 100 not shown: its template cannot be decoded"), std::string::npos)
        << error;
}

TEST_F(MonitorDialog, EveryWayOfClosingEndsTheRunWithItsCode) {
    for (const testing_support::DialogEnding& ending : testing_support::kDialogEndings) {
        ObservedQuorinDlg dialog;
        screen.then([&] { screen.advance(4ms); });
        screen.then([&] { ending.act(screen, dialog.handle()); });
        EXPECT_EQ(dialog.doModal(), ending.code) << ending.way;
        EXPECT_TRUE(screen.openWindows().empty()) << ending.way;
        // No tick is made for a window that is gone.
        screen.stall(10ms);
        EXPECT_FALSE(system.dispatchOne()) << ending.way;
    }
}

TEST_F(MonitorDialog, AboutOpensForCommandsTenToNineteenHexOnly) {
    struct Case {
        std::uint32_t id;
        bool opensAbout;
    };
    std::vector<Case> cases;
    for (std::uint32_t id = 0x10; id <= 0x1F; ++id) cases.push_back({id, true});
    for (std::uint32_t id : {0x00u, 0x0Fu, 0x20u, 0x30u, 0xF000u, 0xF010u, 0xF012u, 0xF100u}) {
        cases.push_back({id, false});
    }
    // Move is the desktop's here, so that the keys below stay the dialogs'.
    screen.setDesktopMoves(true);
    ObservedQuorinDlg dialog;
    for (const Case& c : cases) {
        screen.then([&] { screen.chooseSystemMenuItem(dialog.handle(), c.id); });
        screen.then([&] {
            EXPECT_EQ(about() != 0, c.opensAbout) << std::hex << c.id;
            if (about() != 0) screen.pressKey(about(), Key::Escape);
        });
    }
    screen.then([&] { screen.pressKey(dialog.handle(), Key::Escape); });
    dialog.doModal();
}

TEST_F(MonitorDialog, OtherSystemCommandsReachTheDefaultHandlingUnchanged) {
    ObservedQuorinDlg dialog;
    screen.then([&] {
        screen.chooseSystemMenuItem(dialog.handle(), 0x20);
        screen.chooseSystemMenuItem(dialog.handle(), winsys::SC_MOVE | 0x2);
        screen.chooseSystemMenuItem(dialog.handle(), 0x15);  // About, not handed on
    });
    screen.then([&] { screen.pressKey(about(), Key::Escape); });
    screen.then([&] { screen.closeBox(dialog.handle()); });
    dialog.doModal();
    EXPECT_EQ(dialog.defaulted(framework::WM_SYSCOMMAND),
              (std::vector<framework::WParam>{0x20, winsys::SC_MOVE | 0x2, winsys::SC_CLOSE}));
}

TEST_F(MonitorDialog, SamplingGoesOnWhileTheAboutBoxTakesTheInput) {
    ObservedQuorinDlg dialog;
    app.setMainWindow(&dialog);  // as the application does
    winsys::WindowHandle monitor = 0;
    screen.then([&] {
        monitor = dialog.handle();
        screen.chooseSystemMenuItem(monitor, IDM_ABOUT);
    });
    screen.then([&] {
        ASSERT_NE(about(), 0u);
        EXPECT_EQ(system.find(about())->owner, monitor);
        port.value = 0xC0;
        screen.advance(4ms);
    });
    screen.then([&] {
        EXPECT_EQ(boxes(monitor), (std::vector<int>{1, 1, 0, 0, 0}));
        // The monitor takes no input meanwhile.
        screen.click(monitor, IDC_PIN13);
        screen.pressKey(monitor, Key::Escape);
        screen.closeBox(monitor);
        port.value = 0x18;
        screen.advance(2ms);
    });
    screen.then([&] {
        EXPECT_EQ(boxes(monitor), (std::vector<int>{0, 0, 0, 1, 1}));
        EXPECT_NE(screen.windowWithCaption("quorin"), 0u);
        screen.click(about(), winsys::IDOK);
    });
    screen.then([&] {
        EXPECT_EQ(about(), 0u);
        EXPECT_TRUE(system.acceptsInput(monitor));
        screen.pressKey(monitor, Key::Escape);
    });
    EXPECT_EQ(dialog.doModal(), winsys::IDCANCEL);
}

TEST_F(MonitorDialog, EveryWayOfEndingTheAboutBoxLeavesTheMonitorAsItWas) {
    ObservedQuorinDlg dialog;
    std::vector<std::vector<std::string>> shown;
    for (const testing_support::DialogEnding& ending : testing_support::kDialogEndings) {
        screen.then([&] { screen.chooseSystemMenuItem(dialog.handle(), IDM_ABOUT); });
        screen.then([&] {
            ASSERT_NE(about(), 0u);
            std::vector<std::string> texts;
            for (const winsys::WindowHandle child : system.find(about())->children) {
                texts.push_back(system.find(child)->text);
            }
            shown.push_back(texts);
            ending.act(screen, about());
        });
        screen.then([&] {
            EXPECT_EQ(about(), 0u) << ending.way;
            EXPECT_EQ(screen.openWindows().size(), 1u) << ending.way;
        });
    }
    screen.then([&] { screen.pressKey(dialog.handle(), Key::Escape); });
    dialog.doModal();
    ASSERT_EQ(shown.size(), std::size(testing_support::kDialogEndings));
    for (const auto& texts : shown) EXPECT_EQ(texts, shown.front());
}

TEST_F(MonitorDialog, AboutChosenTwiceBeforeEitherIsHandledOpensOneBox) {
    ObservedQuorinDlg dialog;
    screen.then([&] {
        // Typed ahead: both choices arrive before the first opens its box.
        screen.chooseSystemMenuItem(dialog.handle(), IDM_ABOUT);
        screen.chooseSystemMenuItem(dialog.handle(), IDM_ABOUT);
    });
    screen.then([&] {
        ASSERT_NE(about(), 0u);
        EXPECT_EQ(screen.openWindows().size(), 2u);
        screen.pressKey(about(), Key::Escape);
    });
    screen.then([&] {
        EXPECT_EQ(about(), 0u);  // the second choice met a disabled monitor and was dropped
        screen.pressKey(dialog.handle(), Key::Escape);
    });
    EXPECT_EQ(dialog.doModal(), winsys::IDCANCEL);
}

TEST_F(MonitorDialog, TheMonitorTakenAwayWhileTheAboutBoxIsOpenEndsBoth) {
    ObservedQuorinDlg dialog;
    app.setMainWindow(&dialog);  // as the application does: the About box is the monitor's
    screen.then([&] { screen.chooseSystemMenuItem(dialog.handle(), IDM_ABOUT); });
    screen.then([&] {
        ASSERT_NE(about(), 0u);
        screen.takeAway(dialog.handle());
    });
    EXPECT_EQ(dialog.doModal(), winsys::IDCANCEL);
    EXPECT_TRUE(screen.openWindows().empty());
}

TEST_F(MonitorDialog, TheAboutBoxShowsTheApplicationIcon) {
    ObservedQuorinDlg dialog;
    screen.then([&] { screen.chooseSystemMenuItem(dialog.handle(), IDM_ABOUT); });
    screen.then([&] {
        ASSERT_NE(about(), 0u);
        std::vector<winsys::IconHandle> shown;
        for (const winsys::WindowHandle child : system.find(about())->children) {
            const winsys::Window* control = system.find(child);
            if (control->isIconStatic()) {
                shown.push_back(control->staticIcon);
                // At the icon's own size, whatever the template's rectangle says.
                EXPECT_EQ(control->rect.width(), 32);
                EXPECT_EQ(control->rect.height(), 32);
            }
        }
        const winsys::IconHandle appIcon = app.loadIcon(IDI_APP);
        ASSERT_NE(appIcon, 0u);
        EXPECT_EQ(shown, std::vector<winsys::IconHandle>{appIcon});
        const std::vector<winsys::IconBitmap>* images = system.iconImages(appIcon);
        ASSERT_NE(images, nullptr);
        EXPECT_FALSE(images->empty());
        screen.pressKey(about(), Key::Escape);
    });
    screen.then([&] { screen.pressKey(dialog.handle(), Key::Escape); });
    dialog.doModal();
}

TEST_F(MonitorDialog, MinimisedPaintCentresTheIconTruncatingTowardZero) {
    struct Case {
        int width, height, x, y;
    };
    const Case cases[] = {
        {20, 20, -5, -5}, {0, 0, -15, -15}, {200, 201, 84, 85}, {32, 33, 0, 1}, {1, 2, -15, -14},
    };
    ObservedQuorinDlg dialog;
    screen.then([&] {
        // Not minimised: the default paint, no erase, no icon.
        system.invalidate(dialog.handle());
        screen.advance(1ms);
    });
    screen.then([&] {
        EXPECT_TRUE(screen.iconDraws().empty());
        EXPECT_EQ(screen.iconBackgroundErases(), 0);
        screen.minimise(dialog.handle());
    });
    for (const Case& c : cases) {
        screen.then([&] { screen.resizeClient(dialog.handle(), c.width, c.height); });
        screen.then([&] {
            ASSERT_FALSE(screen.iconDraws().empty());
            const winsys::headless::IconDraw& draw = screen.iconDraws().back();
            EXPECT_EQ(draw.topLeft, (winsys::Point{c.x, c.y})) << c.width << "x" << c.height;
            EXPECT_EQ(draw.icon, dialog.m_hIcon);
        });
    }
    screen.then([&] {
        // One erase and one draw per paint.
        EXPECT_EQ(screen.iconBackgroundErases(), static_cast<int>(screen.iconDraws().size()));
        screen.restore(dialog.handle());
    });
    screen.then([&] {
        const std::size_t draws = screen.iconDraws().size();
        system.invalidate(dialog.handle());
        screen.then([&, draws] {
            EXPECT_EQ(screen.iconDraws().size(), draws);
            screen.pressKey(dialog.handle(), Key::Escape);
        });
    });
    dialog.doModal();
}
