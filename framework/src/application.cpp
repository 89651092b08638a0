// SPDX-License-Identifier: MIT
// The application object, its registration, and the framework's main routine.
#include "framework/application.h"

#include <stdexcept>
#include <string>

#include "framework/lifecycle.h"
#include "framework/program_name.h"
#include "framework/program_resources.h"
#include "framework/window.h"
#include "winsys/window_system.h"

namespace framework {
namespace {
Application* g_application = nullptr;
constexpr const char* kDefaultName = "application";

// The name of a program that passes none: its executable's file name (program_name.h), so the
// toolkit, the window manager's class and the desktop entry agree on it. kDefaultName only where
// the file cannot be named.
const char* defaultName() {
    static const std::string name = [] {
        std::string file = executableFileName();
        return file.empty() ? std::string(kDefaultName) : file;
    }();
    return name.c_str();
}
}  // namespace

constinit const MessageMapEntry Application::s_entries[] = {
    commandEntry<ID_HELP, &Application::onHelp>(),
};
constinit const MessageMap Application::s_messageMap{&CommandTarget::s_messageMap, s_entries};

const MessageMap* Application::messageMap() const { return &s_messageMap; }

Application::Application(const char* name) : m_name(name != nullptr ? name : defaultName()) {
    if (g_application != nullptr) throw std::logic_error("a second application object");
    g_application = this;
    recordLifecycleStep(LifecycleStep::ApplicationConstructed);
}

Application::~Application() {
    if (g_application == this) g_application = nullptr;
}

Application* application() { return g_application; }

bool Application::initInstance() { return true; }

int Application::run() {
    winsys::WindowSystem::current().runUntil(
        [this] { return m_mainWindow == nullptr || m_mainWindow->handle() == 0; });
    return exitInstance();
}

int Application::exitInstance() { return 0; }

IconHandle Application::loadIcon(unsigned int id) const { return loadProgramIcon(id); }

void Application::enableControlContainer(void*) {}

bool Application::enable3dControls() { return true; }

void Application::onHelp() {}

int applicationMain() {
    Application* app = application();
    if (app == nullptr) throw std::logic_error("the program has no application object");
    recordLifecycleStep(LifecycleStep::MainRoutine);
    recordLifecycleStep(LifecycleStep::InitInstance);
    if (!app->initInstance()) {
        recordLifecycleStep(LifecycleStep::ExitInstance);
        return app->exitInstance();
    }
    recordLifecycleStep(LifecycleStep::MessageLoop);
    return app->run();
}

}  // namespace framework
