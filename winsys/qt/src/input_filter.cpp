// Keys of a dialog to the core's keys, the system menu and the close command.
#include "input_filter.h"

#include <QKeyEvent>
#include <QWidget>
#include <optional>

#include "dialog_widget.h"
#include "winsys/messages.h"

namespace winsys::qt {
namespace {

enum class KeyAction { CoreKey, SystemMenu, CloseCommand };

struct KeyMeaning {
    KeyAction action;
    Key key = Key::Enter;
};

std::optional<KeyMeaning> meaningOf(const QKeyEvent& event) {
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    const bool plain = modifiers == Qt::NoModifier;
    switch (event.key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (plain) return KeyMeaning{KeyAction::CoreKey, Key::Enter};
            break;
        case Qt::Key_Escape:
            if (plain) return KeyMeaning{KeyAction::CoreKey, Key::Escape};
            break;
        case Qt::Key_Space:
            if (plain) return KeyMeaning{KeyAction::CoreKey, Key::Space};
            break;
        case Qt::Key_Tab:
            if (plain) return KeyMeaning{KeyAction::CoreKey, Key::Tab};
            if (modifiers == Qt::ShiftModifier) return KeyMeaning{KeyAction::CoreKey, Key::BackTab};
            break;
        case Qt::Key_Backtab:
            if (modifiers == Qt::ShiftModifier || plain) {
                return KeyMeaning{KeyAction::CoreKey, Key::BackTab};
            }
            break;
        case Qt::Key_Menu:
            if (plain) return KeyMeaning{KeyAction::SystemMenu};
            break;
        case Qt::Key_F10:
            if (modifiers == Qt::ShiftModifier) return KeyMeaning{KeyAction::SystemMenu};
            break;
        case Qt::Key_F4:
            if (modifiers == Qt::AltModifier) return KeyMeaning{KeyAction::CloseCommand};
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
    WindowSystem* system = m_link.system;
    DialogWidget* dialog = system != nullptr ? dialogOf(watched) : nullptr;
    if (dialog == nullptr) return false;

    // A window that takes no input (its owner's modal run) does not even show a pressed button.
    if (press) return !system->acceptsInput(dialog->handle());

    const std::optional<KeyMeaning> meaning = meaningOf(*static_cast<QKeyEvent*>(event));
    if (!meaning) return false;
    if (type == QEvent::KeyRelease) return true;
    switch (meaning->action) {
        case KeyAction::CoreKey:
            system->pressKey(dialog->handle(), meaning->key);
            break;
        case KeyAction::SystemMenu:
            dialog->openSystemMenu(dialog->mapToGlobal(QPoint(0, 0)));
            break;
        case KeyAction::CloseCommand:
            system->chooseSystemMenuItem(dialog->handle(), SC_CLOSE);
            break;
    }
    return true;
}

}  // namespace winsys::qt
