// The whole program: start-up order, the monitor as main window, and the end without a loop.
#include <gtest/gtest.h>

#include "../support/fake_port.h"
#include "framework/application.h"
#include "framework/lifecycle.h"
#include "framework/window.h"
#include "quorin.h"
#include "resource.h"
#include "winsys/headless/headless_presenter.h"

using framework::LifecycleStep;
using namespace std::chrono_literals;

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
