// SPDX-License-Identifier: MIT
// The framework window: dispatch through the message maps, default handlers, window operations.
#include "framework/window.h"

#include "framework/application.h"
#include "winsys/window_system.h"

namespace framework {
namespace {
winsys::WindowSystem& system() { return winsys::WindowSystem::current(); }
}  // namespace

// The application's main-window reference must outlive neither the window nor this object.
void Window::stopBeingMainWindow() {
    if (Application* app = application(); app != nullptr && app->mainWindow() == this) {
        app->setMainWindow(nullptr);
    }
}

Window::~Window() {
    if (m_handle != 0 && m_owned) {
        if (winsys::WindowSystem* core = winsys::WindowSystem::currentOrNull()) {
            core->destroyWindow(m_handle);
        }
    }
    stopBeingMainWindow();
}

LResult Window::windowProc(winsys::WindowHandle window, std::uint32_t message, WParam wParam,
                           LParam lParam) {
    // The first message arrives while the window is being made, before its handle is returned.
    if (m_handle == 0) {
        m_handle = window;
        m_owned = true;
    }
    LResult result = 0;
    if (!dispatch(message, wParam, lParam, result) &&
        !routeToApplication(message, wParam, lParam)) {
        result = defWindowProc(message, wParam, lParam);
    }
    if (message == winsys::WM_DESTROY) {
        // However the window goes, the object stops standing for it here.
        m_handle = 0;
        m_owned = false;
        onWindowGone();
    }
    return result;
}

bool Window::routeToApplication(std::uint32_t message, WParam wParam, LParam lParam) {
    // A command that no window takes goes on to the application, as menu commands do.
    if (message != winsys::WM_COMMAND) return false;
    Application* app = application();
    LResult ignored = 0;
    return app != nullptr && app->dispatch(message, wParam, lParam, ignored);
}

LResult Window::sendMessage(std::uint32_t message, WParam wParam, LParam lParam) {
    return system().send(m_handle, message, wParam, lParam);
}

bool Window::isIconic() const { return system().isMinimised(m_handle); }

void Window::enableWindow(bool enabled) { system().enableWindow(m_handle, enabled); }

Rect Window::clientRect() const { return system().clientRect(m_handle); }

IconHandle Window::setIcon(IconHandle icon, bool big) {
    return system().setIcon(m_handle, icon, big);
}

bool Window::setTimer(std::uintptr_t id, std::uint32_t periodMs) {
    return system().setTimer(m_handle, id, periodMs);
}

Menu* Window::systemMenu(bool revert) {
    const winsys::MenuHandle menu = system().systemMenu(m_handle, revert);
    if (menu == 0) return nullptr;
    m_systemMenu = Menu(menu);
    return &m_systemMenu;
}

void Window::destroyWindow() {
    if (m_handle != 0 && m_owned) {
        system().destroyWindow(m_handle);  // WM_DESTROY lets go of the handle
    } else {
        detach();
    }
}

void Window::attach(winsys::WindowHandle window) {
    m_handle = window;
    m_owned = false;
}

void Window::detach() {
    m_handle = 0;
    m_owned = false;
}

void Window::onSysCommand(std::uint32_t commandId, std::int32_t parameter) {
    defWindowProc(winsys::WM_SYSCOMMAND, commandId, parameter);
}

void Window::onPaint() { defWindowProc(winsys::WM_PAINT, 0, 0); }

void Window::onTimer(unsigned int timerId) { defWindowProc(winsys::WM_TIMER, timerId, 0); }

LResult Window::defWindowProc(std::uint32_t message, WParam wParam, LParam lParam) {
    return system().defaultProc(m_handle, message, wParam, lParam);
}

void Window::onWindowGone() { stopBeingMainWindow(); }

}  // namespace framework
