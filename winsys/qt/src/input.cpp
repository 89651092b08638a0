// SPDX-License-Identifier: MIT
// Keys of a dialog to the core's keys, right presses to the system menu, and DestroyNotify read
// out of the X events that Qt receives.
#include "input.h"

#include <xcb/xproto.h>

#include <QByteArray>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <optional>

#include "dialog_widget.h"

namespace winsys::qt {
namespace {

// The core's key for a Qt key press; none for a key the core gives no meaning.
std::optional<Key> coreKeyOf(const QKeyEvent& event) {
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    const bool plain = modifiers == Qt::NoModifier;
    const bool shift = modifiers == Qt::ShiftModifier;
    switch (event.key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (plain) return Key::Enter;
            break;
        case Qt::Key_Escape:
            if (plain) return Key::Escape;
            break;
        case Qt::Key_Space:
            if (plain) return Key::Space;
            break;
        case Qt::Key_Tab:
            if (plain) return Key::Tab;
            if (shift) return Key::BackTab;
            break;
        case Qt::Key_Backtab:
            if (shift || plain) return Key::BackTab;
            break;
        case Qt::Key_Left:
            if (plain) return Key::Left;
            break;
        case Qt::Key_Right:
            if (plain) return Key::Right;
            break;
        case Qt::Key_Up:
            if (plain) return Key::Up;
            break;
        case Qt::Key_Down:
            if (plain) return Key::Down;
            break;
        case Qt::Key_Menu:
            if (plain) return Key::Menu;
            break;
        case Qt::Key_F10:
            if (shift) return Key::ShiftF10;
            break;
        case Qt::Key_F4:
            if (modifiers == Qt::AltModifier) return Key::AltF4;
            break;
        default:
            break;
    }
    return std::nullopt;
}

DialogWidget* dialogOf(QObject* watched) {
    if (!watched->isWidgetType()) return nullptr;
    return dynamic_cast<DialogWidget*>(static_cast<QWidget*>(watched)->window());
}

}  // namespace

bool InputFilter::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    const bool key = type == QEvent::KeyPress || type == QEvent::KeyRelease;
    const bool press = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
    if (!key && !press) return false;
    WindowSystem* system = m_core.system;
    DialogWidget* dialog = system != nullptr ? dialogOf(watched) : nullptr;
    if (dialog == nullptr) return false;

    if (press) {
        // Every right press is the core's, the second of a double click too (Qt makes that one
        // no context menu event), so each opens the system menu.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) {
            const QPoint at = mouse->globalPosition().toPoint();
            system->contextClick(dialog->handle(), Point{at.x(), at.y()});
            return true;
        }
        // A window that takes no input (its owner's modal run) does not even show a pressed
        // button.
        return !system->acceptsInput(dialog->handle());
    }

    const std::optional<Key> coreKey = coreKeyOf(*static_cast<QKeyEvent*>(event));
    if (!coreKey) return false;
    if (type == QEvent::KeyPress) system->pressKey(dialog->handle(), *coreKey);
    return true;
}

bool DestroyedWindowWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks an event that a client sent; a destroyed window is the server's word.
    if (event->response_type != XCB_DESTROY_NOTIFY) return false;
    const auto* destroy = static_cast<const xcb_destroy_notify_event_t*>(message);
    m_destroyed(destroy->window);
    return false;  // Qt still does its own bookkeeping
}

}  // namespace winsys::qt
