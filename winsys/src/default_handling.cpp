// The system's default handling of windows, dialogs and controls, and the translation of input.
#include <algorithm>

#include "resources/resource_constants.h"
#include "winsys/messages.h"
#include "winsys/window_system.h"

namespace winsys {
namespace {

std::uint32_t buttonType(const Window& window) { return window.style & BS_TYPEMASK; }

bool isAutoCheckBox(const Window& window) {
    return window.kind == WindowKind::Button && buttonType(window) == BS_AUTOCHECKBOX;
}

bool isPushButton(const Window& window) {
    return window.kind == WindowKind::Button &&
           (buttonType(window) == BS_PUSHBUTTON || buttonType(window) == BS_DEFPUSHBUTTON);
}

bool takesFocus(const Window& window) {
    return (window.style & WS_TABSTOP) != 0 && window.visible && window.enabled;
}

}  // namespace

LResult WindowSystem::defaultProc(WindowHandle handle, std::uint32_t message, WParam wParam,
                                  LParam lParam) {
    Window* window = lookup(handle);
    if (window == nullptr) return 0;
    if (!window->isTopLevel()) return controlProc(*window, message, wParam, lParam);
    if (window->kind == WindowKind::Dialog) return dialogDefault(handle, message, wParam, lParam);
    return windowDefault(handle, message, wParam, lParam);
}

LResult WindowSystem::dialogDefault(WindowHandle handle, std::uint32_t message, WParam wParam,
                                    LParam lParam) {
    switch (message) {
        case WM_INITDIALOG:
            return 1;  // let the system give the focus to the first tab stop
        case WM_CLOSE:
            // Closing a dialog is cancelling it.
            send(handle, WM_COMMAND, makeWParam(IDCANCEL, BN_CLICKED),
                 static_cast<LParam>(dialogItem(handle, IDCANCEL)));
            return 0;
        case WM_COMMAND:
            return 0;
        default:
            return windowDefault(handle, message, wParam, lParam);
    }
}

LResult WindowSystem::windowDefault(WindowHandle handle, std::uint32_t message, WParam wParam,
                                    LParam lParam) {
    switch (message) {
        case WM_SYSCOMMAND:
            switch (wParam & 0xFFF0) {
                case SC_CLOSE:
                    send(handle, WM_CLOSE);
                    break;
                case SC_MINIMIZE:
                    setMinimised(handle, true);
                    break;
                case SC_RESTORE:
                    setMinimised(handle, false);
                    break;
                default:
                    // Moving is the presenter's; these windows cannot be sized or maximised.
                    break;
            }
            return 0;
        case WM_CLOSE:
            destroyWindow(handle);
            return 0;
        case WM_PAINT:
            endPaint(beginPaint(handle));
            return 0;
        case WM_ICONERASEBKGND:
            if (const Window* window = lookup(handle)) m_presenter.eraseIconBackground(*window);
            return 1;
        case WM_SETICON:
            return static_cast<LResult>(
                setIcon(handle, static_cast<IconHandle>(lParam), wParam != 0));
        default:
            return 0;
    }
}

LResult WindowSystem::controlProc(Window& control, std::uint32_t message, WParam wParam, LParam) {
    if (control.kind != WindowKind::Button) return 0;
    switch (message) {
        case BM_SETCHECK: {
            const int state = wParam == 0 ? BST_UNCHECKED : BST_CHECKED;
            ++control.setCheckCalls;
            if (control.check != state) {
                control.check = state;
                m_presenter.windowChanged(control, Change::Check);
            }
            return 0;
        }
        case BM_GETCHECK:
            return control.check;
        default:
            return 0;
    }
}

void WindowSystem::setMinimised(WindowHandle handle, bool minimised) {
    Window* window = lookup(handle);
    if (window == nullptr || window->minimised == minimised) return;
    window->minimised = minimised;
    window->needsPaint = true;
    m_presenter.windowChanged(*window, Change::Minimised);
}

void WindowSystem::toggleAutoCheckBox(Window& control) {
    control.check = control.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
    m_presenter.windowChanged(control, Change::Check);
}

void WindowSystem::notifyClicked(const Window& control) {
    post(control.parent, WM_COMMAND, makeWParam(static_cast<std::uint16_t>(control.id), BN_CLICKED),
         static_cast<LParam>(control.handle));
}

WindowHandle WindowSystem::defaultButton(const Window& dialog) const {
    for (const WindowHandle child : dialog.children) {
        const Window* control = lookup(child);
        if (control->kind == WindowKind::Button && buttonType(*control) == BS_DEFPUSHBUTTON) {
            return child;
        }
    }
    return 0;
}

void WindowSystem::moveFocus(Window& topLevel, bool forward) {
    const std::vector<WindowHandle>& order = topLevel.children;
    if (order.empty()) return;
    const auto current = std::find(order.begin(), order.end(), topLevel.focus);
    const std::size_t count = order.size();
    std::size_t index = current == order.end() ? (forward ? count - 1 : 0)
                                               : static_cast<std::size_t>(current - order.begin());
    for (std::size_t step = 0; step < count; ++step) {
        index = forward ? (index + 1) % count : (index + count - 1) % count;
        if (takesFocus(*lookup(order[index]))) {
            setFocus(order[index]);
            return;
        }
    }
}

void WindowSystem::focusFirstTabStop(const Window& topLevel) {
    for (const WindowHandle child : topLevel.children) {
        if (takesFocus(*lookup(child))) {
            setFocus(child);
            return;
        }
    }
}

bool WindowSystem::acceptsInput(WindowHandle handle) const {
    const Window* window = lookup(handle);
    return window != nullptr && window->isTopLevel() && window->enabled && window->visible;
}

void WindowSystem::click(WindowHandle handle) {
    Window* control = lookup(handle);
    if (control == nullptr || control->isTopLevel() || !control->enabled) return;
    if (!acceptsInput(control->parent)) return;
    if (control->kind != WindowKind::Button) return;
    if (takesFocus(*control)) setFocus(handle);
    if (isAutoCheckBox(*control)) toggleAutoCheckBox(*control);
    notifyClicked(*control);
}

void WindowSystem::pressKey(WindowHandle handle, Key key) {
    Window* window = lookup(handle);
    if (window == nullptr || !acceptsInput(handle)) return;
    const Window* focused = window->focus != 0 ? lookup(window->focus) : nullptr;
    switch (key) {
        case Key::Enter: {
            // A focused push button takes Enter; otherwise the default push button does.
            if (focused != nullptr && isPushButton(*focused)) {
                notifyClicked(*focused);
            } else if (const WindowHandle button = defaultButton(*window); button != 0) {
                notifyClicked(*lookup(button));
            } else {
                post(handle, WM_COMMAND, makeWParam(IDOK, BN_CLICKED), 0);
            }
            break;
        }
        case Key::Escape:
            post(handle, WM_COMMAND, makeWParam(IDCANCEL, BN_CLICKED),
                 static_cast<LParam>(dialogItem(handle, IDCANCEL)));
            break;
        case Key::Space:
            if (focused != nullptr && focused->kind == WindowKind::Button) click(focused->handle);
            break;
        case Key::Tab:
        case Key::BackTab:
            moveFocus(*window, key == Key::Tab);
            break;
    }
}

void WindowSystem::closeBox(WindowHandle handle) {
    if (acceptsInput(handle)) post(handle, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void WindowSystem::chooseSystemMenuItem(WindowHandle handle, std::uint32_t id) {
    if (acceptsInput(handle)) post(handle, WM_SYSCOMMAND, id, 0);
}

void WindowSystem::requestMinimise(WindowHandle handle) {
    if (isWindow(handle)) post(handle, WM_SYSCOMMAND, SC_MINIMIZE, 0);
}

void WindowSystem::requestRestore(WindowHandle handle) {
    if (isWindow(handle)) post(handle, WM_SYSCOMMAND, SC_RESTORE, 0);
}

void WindowSystem::clientResized(WindowHandle handle, int width, int height) {
    Window* window = lookup(handle);
    if (window == nullptr || !window->isTopLevel()) return;
    window->rect.right = window->rect.left + width;
    window->rect.bottom = window->rect.top + height;
    window->needsPaint = true;
}

}  // namespace winsys
