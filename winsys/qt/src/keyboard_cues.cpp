// SPDX-License-Identifier: MIT
// Tab and Shift+Tab in one of our windows turn on its focus frames.
#include "keyboard_cues.h"

#include <QKeyEvent>
#include <QWidget>

#include "dialog_widget.h"

namespace winsys::qt {
namespace {

bool movesTheFocus(const QKeyEvent& event) {
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    return (event.key() == Qt::Key_Tab || event.key() == Qt::Key_Backtab) &&
           (modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier);
}

}  // namespace

bool KeyboardCues::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    auto* window = dynamic_cast<DialogWidget*>(static_cast<QWidget*>(watched)->window());
    if (window == nullptr || window->testAttribute(Qt::WA_KeyboardFocusChange)) return false;
    if (!movesTheFocus(*static_cast<QKeyEvent*>(event))) return false;
    if (m_link.system == nullptr || !m_link.system->acceptsInput(window->handle())) return false;
    window->setAttribute(Qt::WA_KeyboardFocusChange);
    // The focus may stay where it is (a window with one tab stop), so nothing else repaints it.
    window->update();
    return false;
}

}  // namespace winsys::qt
