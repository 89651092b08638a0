// SPDX-License-Identifier: MIT
// The whole program: start-up order, the monitor as main window, and the end without a loop.
#include <gtest/gtest.h>

#include "../support/fake_port.h"
#include "../support/template_builder.h"
#include "framework/application.h"
#include "framework/dialog.h"
#include "framework/lifecycle.h"
#include "framework/window.h"
#include "quorin.h"
#include "resource.h"
#include "winsys/headless/headless_presenter.h"

using framework::LifecycleStep;
using namespace std::chrono_literals;

namespace {

// A dialog with no commands of its own beyond OK and Cancel, that records which commands reach
// its default handling.
class CommandRecordingDialog : public framework::Dialog {
  public:
    CommandRecordingDialog() : Dialog(testing_support::smallDialog(u"plain")) {}
    std::vector<framework::WParam> defaultedCommands;

  protected:
    framework::LResult defWindowProc(std::uint32_t message, framework::WParam wParam,
                                     framework::LParam lParam) override {
        if (message == framework::WM_COMMAND) defaultedCommands.push_back(wParam);
        return Dialog::defWindowProc(message, wParam, lParam);
    }
};

}  // namespace

// The program's static initialisation has run before any test: the module's start-up step,
// then the application object.
TEST(Program, StartsUpInOrderRunsTheMonitorAsMainWindowAndEndsWithoutALoop) {
    const std::vector<LifecycleStep> atStart(framework::lifecycleTrace().begin(),
                                             framework::lifecycleTrace().end());
    EXPECT_EQ(atStart, (std::vector<LifecycleStep>{LifecycleStep::ModuleStartup,
                                                   LifecycleStep::ApplicationConstructed}));

    winsys::headless::HeadlessPresenter screen;
    winsys::WindowSystem system(screen);
    testing_support::FakePort port;
    port.value = 0x40;
    framework::Application* app = framework::application();
    ASSERT_NE(dynamic_cast<QuorinApp*>(app), nullptr);
    EXPECT_EQ(app->mainWindow(), nullptr);

    screen.then([&] {
        const winsys::WindowHandle monitor = screen.windowWithCaption("quorin");
        ASSERT_NE(monitor, 0u);
        ASSERT_NE(app->mainWindow(), nullptr);
        EXPECT_EQ(app->mainWindow()->handle(), monitor);
        screen.advance(2ms);
    });
    screen.then([&] {
        const winsys::WindowHandle monitor = screen.windowWithCaption("quorin");
        EXPECT_EQ(screen.checkState(monitor, IDC_PIN10), 1);
        screen.closeBox(monitor);
    });
    const int status = framework::applicationMain();

    EXPECT_EQ(status, 0);
    EXPECT_EQ(app->mainWindow(), nullptr);
    EXPECT_TRUE(system.topLevelWindows().empty());
    const std::vector<LifecycleStep> all(framework::lifecycleTrace().begin(),
                                         framework::lifecycleTrace().end());
    EXPECT_EQ(all, (std::vector<LifecycleStep>{
                       LifecycleStep::ModuleStartup, LifecycleStep::ApplicationConstructed,
                       LifecycleStep::MainRoutine, LifecycleStep::InitInstance,
                       LifecycleStep::ExitInstance}));
}

// The program has no help viewer: its Help command is taken by the application, so that no
// window handles it as a command of its own, and it does nothing else.
TEST(Program, TheHelpCommandIsTakenByTheApplicationAndDoesNothingElse) {
    framework::Application* app = framework::application();
    ASSERT_NE(dynamic_cast<QuorinApp*>(app), nullptr);
    framework::LResult result = 7;
    EXPECT_TRUE(app->dispatch(framework::WM_COMMAND, framework::ID_HELP, 0, result));
    EXPECT_EQ(result, 0);

    winsys::headless::HeadlessPresenter screen;
    winsys::WindowSystem system(screen);
    CommandRecordingDialog dialog;
    constexpr framework::WParam kUnknownCommand = 0xE145;
    screen.then([&] {
        system.post(dialog.handle(), framework::WM_COMMAND, framework::ID_HELP);
        system.post(dialog.handle(), framework::WM_COMMAND, kUnknownCommand);
    });
    screen.then([&] {
        // Only the command the application does not take reaches the dialog's default handling.
        EXPECT_EQ(dialog.defaultedCommands, std::vector<framework::WParam>{kUnknownCommand});
        EXPECT_EQ(screen.openWindows(), std::vector<winsys::WindowHandle>{dialog.handle()});
        EXPECT_EQ(app->mainWindow(), nullptr);
        screen.pressKey(dialog.handle(), winsys::Key::Escape);
    });
    EXPECT_EQ(dialog.doModal(), winsys::IDCANCEL);
}
