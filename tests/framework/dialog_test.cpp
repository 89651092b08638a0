// SPDX-License-Identifier: MIT
// The framework dialog: modal run end codes, control binding, the main-window reference.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "../support/dialog_endings.h"
#include "../support/edited_module.h"
#include "../support/template_builder.h"
#include "framework/application.h"
#include "framework/button.h"
#include "framework/dialog.h"
#include "framework/program_name.h"
#include "framework/program_resources.h"
#include "winsys/headless/headless_presenter.h"
#include "winsys/styles.h"

using winsys::Key;
using winsys::headless::HeadlessPresenter;

namespace {

class BindingDialog : public framework::Dialog {
  public:
    explicit BindingDialog(int boxId = 10) : Dialog(testing_support::smallDialog()), m_id(boxId) {}
    framework::Button box;

  protected:
    void doDataExchange(framework::DataExchange& exchange) override {
        Dialog::doDataExchange(exchange);
        framework::bindControl(exchange, m_id, box);
    }

  private:
    int m_id;
};

}  // namespace

class FrameworkDialog : public ::testing::Test {
  protected:
    HeadlessPresenter screen;
    winsys::WindowSystem system{screen};
};

TEST_F(FrameworkDialog, EveryWayOfEndingGivesItsEndCode) {
    for (const testing_support::DialogEnding& ending : testing_support::kDialogEndings) {
        BindingDialog dialog;
        screen.then([&] { ending.act(screen, dialog.handle()); });
        EXPECT_EQ(dialog.doModal(), ending.code) << ending.way;
        EXPECT_TRUE(screen.openWindows().empty()) << ending.way;
    }
}

TEST_F(FrameworkDialog, BoundWrapperActsOnItsControl) {
    BindingDialog dialog;
    screen.then([&] {
        dialog.box.setCheck(1);
        EXPECT_EQ(screen.checkState(dialog.handle(), 10), 1);
        EXPECT_EQ(screen.checkState(dialog.handle(), 11), 0);
        dialog.box.setCheck(0);
        EXPECT_EQ(dialog.box.getCheck(), 0);
        screen.pressKey(dialog.handle(), Key::Escape);
    });
    dialog.doModal();
    // The wrapper only stood for the control: it is let go with the dialog.
    EXPECT_EQ(dialog.box.handle(), 0u);
}

TEST_F(FrameworkDialog, BindingAControlTheTemplateLacksIsAnError) {
    BindingDialog dialog(99);
    EXPECT_THROW(dialog.doModal(), std::logic_error);
    EXPECT_TRUE(system.topLevelWindows().empty());
}

TEST_F(FrameworkDialog, MainWindowReferenceIsEmptyOnceTheWindowIsGone) {
    framework::Application app;
    BindingDialog dialog;
    app.setMainWindow(&dialog);
    screen.then([&] {
        EXPECT_EQ(app.mainWindow(), &dialog);
        screen.pressKey(dialog.handle(), Key::Escape);
    });
    dialog.doModal();
    EXPECT_EQ(app.mainWindow(), nullptr);
}

TEST_F(FrameworkDialog, ADialogWithoutParentBelongsToTheMainWindowWhileItRuns) {
    framework::Application app;
    BindingDialog main;
    BindingDialog second;
    app.setMainWindow(&main);
    screen.then([&] {
        // The second dialog, opened from the main one's run, is owned by it.
        screen.then([&] {
            EXPECT_EQ(system.find(second.handle())->owner, main.handle());
            EXPECT_FALSE(system.acceptsInput(main.handle()));
            screen.pressKey(second.handle(), Key::Escape);
        });
        EXPECT_EQ(second.doModal(), winsys::IDCANCEL);
        screen.pressKey(main.handle(), Key::Escape);
    });
    EXPECT_EQ(main.doModal(), winsys::IDCANCEL);
}

namespace {

class HelpfulApplication : public framework::Application {
  public:
    int helps = 0;
    void onHelpCommand() { ++helps; }

  protected:
    const framework::MessageMap* messageMap() const override { return &s_map; }

  private:
    static const framework::MessageMapEntry s_entries[];
    static const framework::MessageMap s_map;
};

const framework::MessageMapEntry HelpfulApplication::s_entries[] = {
    framework::commandEntry<framework::ID_HELP, &HelpfulApplication::onHelpCommand>(),
};
const framework::MessageMap HelpfulApplication::s_map{nullptr, s_entries};

}  // namespace

TEST_F(FrameworkDialog, ACommandNoWindowTakesGoesOnToTheApplication) {
    HelpfulApplication app;
    BindingDialog dialog;
    screen.then([&] {
        dialog.sendMessage(winsys::WM_COMMAND, winsys::makeWParam(framework::ID_HELP, 0));
        dialog.sendMessage(winsys::WM_COMMAND, winsys::makeWParam(12, 0));  // nobody's
        screen.pressKey(dialog.handle(), Key::Escape);  // the dialog's own, not the app's
    });
    EXPECT_EQ(dialog.doModal(), winsys::IDCANCEL);
    EXPECT_EQ(app.helps, 1);
}

TEST_F(FrameworkDialog, ADialogThatCannotBeMadeEndsItsRunWithOneLineNamingItAndTheCause) {
    testing_support::EditedModule edited;
    edited.replace(resources::ResourceType::Dialog, 7, {0x01, 0x00, 0xFF});  // cut off at byte 3
    framework::setProgramResources(&edited.module());
    resources::DialogTemplate unknownClass = testing_support::smallDialog();
    unknownClass.items.push_back(testing_support::item(testing_support::named(u"edit"), 20, u"",
                                                       winsys::WS_CHILD | winsys::WS_VISIBLE, 7, 40,
                                                       30, 8));
    struct Case {
        const char* what;
        std::function<std::unique_ptr<framework::Dialog>()> make;
        std::vector<std::string> saying;
    };
    const Case cases[] = {
        {"a truncated template",
         [] { return std::make_unique<framework::Dialog>(7); },
         {"dialog 7 not shown", "cannot be decoded", "dialog template: truncated"}},
        {"no template",
         [] { return std::make_unique<framework::Dialog>(8); },
         {"dialog 8 not shown", "no such template"}},
        {"a control of an unknown class",
         [&] { return std::make_unique<framework::Dialog>(unknownClass); },
         {"dialog from a template in memory not shown", "could not be made"}},
    };
    const std::string program = std::string(framework::diagnosticName()) + ": ";
    for (const Case& c : cases) {
        const std::unique_ptr<framework::Dialog> dialog = c.make();
        testing::internal::CaptureStderr();
        const int code = dialog->doModal();
        const std::string error = testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, -1) << c.what;
        EXPECT_TRUE(system.topLevelWindows().empty()) << c.what;
        EXPECT_EQ(error.rfind(program, 0), 0u) << c.what << ": " << error;
        EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << c.what << ": " << error;
        EXPECT_TRUE(!error.empty() && error.back() == '\n') << c.what;
        for (const std::string& part : c.saying) {
            EXPECT_NE(error.find(part), std::string::npos) << c.what << ": " << error;
        }
    }
    framework::setProgramResources(nullptr);
}
