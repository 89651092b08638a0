// A top-level window: close box, minimise and restore, system menu, focus and placement.
#include "dialog_widget.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include "qt_conversions.h"
#include "winsys/messages.h"

namespace winsys::qt {

DialogWidget::DialogWidget(CoreLink& link, WindowHandle handle, Qt::WindowFlags flags,
                           QWidget* owner, bool transient)
    : QWidget(nullptr, flags),
      m_link(link),
      m_handle(handle),
      m_owner(owner),
      m_transient(transient && owner != nullptr),
      m_systemMenu(new QMenu(this)) {}

void DialogWidget::showFromCore(bool minimised) {
    if (!m_placed) placeFirstTime();
    if (minimised) {
        applyMinimised(true);
        return;
    }
    show();
    activateWindow();
}

void DialogWidget::placeFirstTime() {
    m_placed = true;
    if (m_transient && m_owner != nullptr) {
        // The owner's window must exist before this one can be its transient.
        m_owner->winId();
        winId();
        windowHandle()->setTransientParent(m_owner->windowHandle());
    }
    QRect area;
    if (m_owner != nullptr && m_owner->isVisible()) {
        area = m_owner->frameGeometry();
    } else if (QScreen* screen =
                   m_owner != nullptr ? m_owner->screen() : QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
    }
    if (area.isValid()) move(area.center() - QPoint(width() / 2, height() / 2));
}

void DialogWidget::applyMinimised(bool minimised) {
    if (minimised == isMinimized() && isVisible()) return;
    m_applyingState = true;
    if (minimised) {
        showMinimized();
    } else {
        showNormal();
    }
    m_applyingState = false;
}

void DialogWidget::setFocusTarget(QWidget* control) {
    m_focusTarget = control;
    applyFocus();
}

void DialogWidget::applyFocus() {
    QWidget* target = m_focusTarget != nullptr ? m_focusTarget.data() : this;
    target->setFocus(Qt::OtherFocusReason);
}

void DialogWidget::openSystemMenu(const QPoint& globalPosition) {
    WindowSystem* system = m_link.system;
    if (system == nullptr || !system->acceptsInput(m_handle)) return;
    m_systemMenu->clear();
    for (const MenuItem& item : system->menuItems(system->systemMenu(m_handle, false))) {
        if ((item.flags & MF_SEPARATOR) != 0) {
            m_systemMenu->addSeparator();
            continue;
        }
        // Qt reads "&" and "\t" in an action's text as the system menu does.
        QAction* action = m_systemMenu->addAction(toQString(item.text));
        const std::uint32_t id = item.id;
        QObject::connect(action, &QAction::triggered, this, [this, id] {
            if (m_link.system != nullptr) m_link.system->chooseSystemMenuItem(m_handle, id);
        });
    }
    if (!m_systemMenu->isEmpty()) m_systemMenu->popup(globalPosition);
}

void DialogWidget::closeEvent(QCloseEvent* event) {
    // The core decides: the close box is a request, and the core destroys the window itself.
    event->ignore();
    if (m_link.system != nullptr) m_link.system->closeBox(m_handle);
}

void DialogWidget::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    WindowSystem* system = m_link.system;
    if (system == nullptr) return;
    if (event->type() == QEvent::WindowStateChange && !m_applyingState) {
        const bool minimised = isMinimized();
        if (minimised != system->isMinimised(m_handle)) {
            if (minimised) {
                system->requestMinimise(m_handle);
            } else {
                system->requestRestore(m_handle);
            }
        }
        if (!minimised) system->exposed(m_handle);
    } else if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        applyFocus();
    }
}

void DialogWidget::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    openSystemMenu(event->globalPos());
}

void DialogWidget::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_link.system != nullptr) m_link.system->exposed(m_handle);
}

void DialogWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    WindowSystem* system = m_link.system;
    if (system == nullptr) return;
    // The size is fixed, but a window manager may still impose one; the core hears of it.
    const Rect client = system->clientRect(m_handle);
    if (client.width() != width() || client.height() != height()) {
        system->clientResized(m_handle, width(), height());
    }
}

}  // namespace winsys::qt
