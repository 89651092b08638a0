// SPDX-License-Identifier: MIT
// Input as presenters report it: what each click, key and request means, and to which window.
#include <algorithm>

#include "winsys/messages.h"
#include "winsys/styles.h"
#include "winsys/window_system.h"

namespace winsys {
namespace {

bool takesFocus(const Window& window) {
    return (window.style & WS_TABSTOP) != 0 && window.visible && window.enabled;
}

}  // namespace

void WindowSystem::toggleAutoCheckBox(Window& control) {
    control.check = control.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
    m_presenter.windowChanged(control, Change::Check);
}

void WindowSystem::notifyClicked(const Window& control) {
    postInput(control.parent, WM_COMMAND,
              makeWParam(static_cast<std::uint16_t>(control.id), BN_CLICKED),
              static_cast<LParam>(control.handle));
}

WindowHandle WindowSystem::defaultButton(const Window& dialog) const {
    for (const WindowHandle child : dialog.children) {
        const Window* control = lookup(child);
        if (control->isDefaultPushButton()) return child;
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
    // A click ends a keyboard move where the window stands.
    m_keyboardMove.end(control->parent);
    if (control->kind != WindowKind::Button) return;
    if (takesFocus(*control)) setFocus(handle);
    if (control->isAutoCheckBox()) toggleAutoCheckBox(*control);
    notifyClicked(*control);
}

void WindowSystem::pressKey(WindowHandle handle, Key key) {
    Window* window = lookup(handle);
    if (window == nullptr || !acceptsInput(handle)) return;
    if (m_keyboardMove.moves(handle)) {
        placeAt(*window, m_keyboardMove.press(key, window->rect));
        return;
    }
    const Window* focused = window->focus != 0 ? lookup(window->focus) : nullptr;
    switch (key) {
        case Key::Enter: {
            // A focused push button takes Enter; otherwise the default push button does.
            if (focused != nullptr && focused->isPushButton()) {
                notifyClicked(*focused);
            } else if (const WindowHandle button = defaultButton(*window); button != 0) {
                notifyClicked(*lookup(button));
            } else {
                postInput(handle, WM_COMMAND, makeWParam(IDOK, BN_CLICKED), 0);
            }
            break;
        }
        case Key::Escape:
            postInput(handle, WM_COMMAND, makeWParam(IDCANCEL, BN_CLICKED),
                      static_cast<LParam>(dialogItem(handle, IDCANCEL)));
            break;
        case Key::Space:
            if (focused != nullptr && focused->kind == WindowKind::Button) click(focused->handle);
            break;
        case Key::Tab:
        case Key::BackTab:
            moveFocus(*window, key == Key::Tab);
            break;
        case Key::AltF4:
            postInput(handle, WM_SYSCOMMAND, SC_CLOSE, 0);
            break;
        case Key::Menu:
        case Key::ShiftF10:
            openSystemMenu(handle, std::nullopt);
            break;
        case Key::Left:
        case Key::Right:
        case Key::Up:
        case Key::Down:
            // Arrows mean something only while a window is moved by keyboard.
            break;
    }
}

void WindowSystem::contextClick(WindowHandle handle, Point screen) {
    if (!acceptsInput(handle)) return;
    m_keyboardMove.end(handle);
    openSystemMenu(handle, screen);
}

void WindowSystem::openSystemMenu(WindowHandle handle, std::optional<Point> at) {
    // Shown at once rather than posted: keys typed after the one that opens the menu are the
    // menu's, and the presenter's popup takes them in the order they come.
    const MenuHandle menu = systemMenu(handle, false);
    if (menu == 0 || menuItems(menu).empty()) return;
    m_presenter.showSystemMenu(*lookup(handle), menuItems(menu), at);
}

void WindowSystem::closeBox(WindowHandle handle) {
    if (!acceptsInput(handle)) return;
    m_keyboardMove.end(handle);
    postInput(handle, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void WindowSystem::chooseSystemMenuItem(WindowHandle handle, std::uint32_t id) {
    if (acceptsInput(handle)) postInput(handle, WM_SYSCOMMAND, id, 0);
}

void WindowSystem::placeAt(Window& window, Rect where) {
    if (where == window.rect) return;
    window.rect = where;
    m_presenter.windowChanged(window, Change::Position);
}

void WindowSystem::takenAway(WindowHandle handle) {
    const Window* window = lookup(handle);
    if (window == nullptr || !window->isTopLevel()) return;
    if (std::find(m_takenAway.begin(), m_takenAway.end(), handle) == m_takenAway.end()) {
        m_takenAway.push_back(handle);
    }
}

void WindowSystem::closeNextTakenAway() {
    const WindowHandle handle = m_takenAway.front();
    m_takenAway.erase(m_takenAway.begin());
    if (!isWindow(handle)) return;
    // The windows it owns go with it; a modal run of one of them ends with -1.
    destroyOwnedBy(handle);
    // Sent, not posted as input: a window that a modal run disables must still close.
    send(handle, WM_SYSCOMMAND, SC_CLOSE, 0);
    // A modal run that is to end destroys its dialog itself; anything still there that nothing
    // will end would run on with no window a person could reach.
    if (isWindow(handle) && !m_modalRuns.isEnding(handle)) destroyWindow(handle);
}

void WindowSystem::requestMinimise(WindowHandle handle) {
    if (isWindow(handle)) post(handle, WM_SYSCOMMAND, SC_MINIMIZE, 0);
}

void WindowSystem::requestRestore(WindowHandle handle) {
    if (isWindow(handle)) post(handle, WM_SYSCOMMAND, SC_RESTORE, 0);
}

void WindowSystem::clientMoved(WindowHandle handle, int x, int y) {
    Window* window = lookup(handle);
    if (window == nullptr || !window->isTopLevel()) return;
    window->rect = Rect{x, y, x + window->rect.width(), y + window->rect.height()};
}

void WindowSystem::clientResized(WindowHandle handle, int width, int height) {
    Window* window = lookup(handle);
    if (window == nullptr || !window->isTopLevel()) return;
    window->rect.right = window->rect.left + width;
    window->rect.bottom = window->rect.top + height;
    window->needsPaint = true;
}

}  // namespace winsys
