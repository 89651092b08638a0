// SPDX-License-Identifier: MIT
// A top-level window: close box, minimise and restore, system menu, focus and placement, and the
// title bar it draws itself where Qt's would offer buttons the window does not have.
#include "dialog_widget.h"

#include <algorithm>

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include "qt_conversions.h"
#include "winsys/messages.h"

namespace winsys::qt {

namespace {

// The frame drawn around a window with its own title bar, and the bar (below the frame's top).
constexpr int kFrame = 1;
constexpr int kCaptionHeight = 26;
constexpr int kCaptionIcon = 16;
constexpr int kCloseButton = 18;
constexpr int kCaptionMargin = 6;

}  // namespace

DialogWidget::DialogWidget(AttachedCore& core, WindowHandle handle, Qt::WindowFlags flags,
                           QWidget* owner, bool transient, bool ownCaption)
    : QWidget(nullptr, flags),
      m_core(core),
      m_handle(handle),
      m_owner(owner),
      m_transient(transient && owner != nullptr),
      m_systemMenu(new QMenu(this)),
      m_client(ownCaption ? new QWidget(this) : nullptr) {
    if (m_client != nullptr) m_client->move(kFrame, kFrame + kCaptionHeight);
}

void DialogWidget::setClientSize(int width, int height) {
    if (m_client == nullptr) {
        setFixedSize(width, height);
        return;
    }
    m_client->setFixedSize(width, height);
    setFixedSize(width + 2 * kFrame, height + kCaptionHeight + 2 * kFrame);
}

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

void DialogWidget::showSystemMenu(const std::vector<MenuItem>& items,
                                  const QPoint& globalPosition) {
    m_systemMenu->clear();
    for (const MenuItem& item : items) {
        if ((item.flags & MF_SEPARATOR) != 0) {
            m_systemMenu->addSeparator();
            continue;
        }
        // Qt reads "&" in an action's text as the mnemonic mark and "\t" as the start of the
        // shortcut text, the meanings our menu items give them.
        QAction* action = m_systemMenu->addAction(toQString(item.text));
        const std::uint32_t id = item.id;
        QObject::connect(action, &QAction::triggered, this, [this, id] {
            if (m_core.system != nullptr) m_core.system->chooseSystemMenuItem(m_handle, id);
        });
    }
    if (!m_systemMenu->isEmpty()) m_systemMenu->popup(globalPosition);
}

QPoint DialogWidget::clientOrigin() const {
    return m_client != nullptr ? m_client->mapToGlobal(QPoint(0, 0)) : mapToGlobal(QPoint(0, 0));
}

void DialogWidget::moveClientTo(const QPoint& origin) { move(pos() + (origin - clientOrigin())); }

void DialogWidget::closeEvent(QCloseEvent* event) {
    // The core decides: the close box is a request, and the core destroys the window itself.
    event->ignore();
    if (m_core.system != nullptr) m_core.system->closeBox(m_handle);
}

void DialogWidget::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    WindowSystem* system = m_core.system;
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
    } else if (event->type() == QEvent::ActivationChange) {
        if (m_client != nullptr) update(captionRect());
        if (isActiveWindow()) applyFocus();
    } else if (m_client != nullptr && (event->type() == QEvent::WindowTitleChange ||
                                       event->type() == QEvent::WindowIconChange)) {
        update(captionRect());
    }
}

void DialogWidget::contextMenuEvent(QContextMenuEvent* event) {
    // The input filter has reported the press that this event follows; the core opens the menu.
    event->accept();
}

void DialogWidget::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Where the window came up: the core's keyboard move starts from there.
    reportPosition();
    if (m_core.system != nullptr) m_core.system->exposed(m_handle);
}

void DialogWidget::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    reportPosition();
}

void DialogWidget::reportPosition() {
    if (m_core.system == nullptr) return;
    const QPoint origin = clientOrigin();
    m_core.system->clientMoved(m_handle, origin.x(), origin.y());
}

void DialogWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    WindowSystem* system = m_core.system;
    if (system == nullptr) return;
    // The size is fixed, but a window manager may still impose one; the core hears of it.
    const Rect client = system->clientRect(m_handle);
    const QSize size = m_client != nullptr ? m_client->size() : this->size();
    if (client.width() != size.width() || client.height() != size.height()) {
        system->clientResized(m_handle, size.width(), size.height());
    }
}

QRect DialogWidget::captionRect() const {
    return QRect(kFrame, kFrame, width() - 2 * kFrame, kCaptionHeight);
}

QRect DialogWidget::closeButtonRect() const {
    const QRect bar = captionRect();
    return QRect(bar.right() - kCaptionMargin - kCloseButton + 1,
                 bar.top() + (bar.height() - kCloseButton) / 2, kCloseButton, kCloseButton);
}

void DialogWidget::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (m_client == nullptr) return;
    QPainter painter(this);
    const bool active = isActiveWindow();
    const QPalette::ColorGroup group = active ? QPalette::Active : QPalette::Inactive;
    painter.setPen(palette().color(group, QPalette::Dark));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));

    const QRect bar = captionRect();
    painter.fillRect(bar, palette().color(group, QPalette::Button));
    const QRect icon(bar.left() + kCaptionMargin, bar.top() + (bar.height() - kCaptionIcon) / 2,
                     kCaptionIcon, kCaptionIcon);
    windowIcon().paint(&painter, icon);

    // The title centred on the bar, as far as it fits between the icon and the close button.
    const QRect close = closeButtonRect();
    const int room =
        2 * std::min(bar.center().x() - icon.right(), close.left() - bar.center().x()) -
        2 * kCaptionMargin;
    const QColor text = active ? palette().color(QPalette::Active, QPalette::WindowText)
                               : palette().color(QPalette::Disabled, QPalette::WindowText);
    painter.setPen(text);
    painter.drawText(QRect(bar.center().x() - room / 2, bar.top(), room, bar.height()),
                     Qt::AlignCenter,
                     fontMetrics().elidedText(windowTitle(), Qt::ElideRight, room));

    // The close button: a cross, as on other title bars.
    QPen cross(text, 1.5);
    painter.setPen(cross);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF mark = QRectF(close).adjusted(4.5, 4.5, -4.5, -4.5);
    painter.drawLine(mark.topLeft(), mark.bottomRight());
    painter.drawLine(mark.topRight(), mark.bottomLeft());
}

void DialogWidget::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (m_client == nullptr || event->button() != Qt::LeftButton || !captionRect().contains(at)) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    if (closeButtonRect().contains(at)) {
        m_closePressed = true;
    } else if (QWindow* window = windowHandle()) {
        // The compositor moves the window: under Wayland a client cannot place itself.
        window->startSystemMove();
    }
}

void DialogWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_closePressed || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    m_closePressed = false;
    // As with any close button: only a release over the button closes.
    if (closeButtonRect().contains(event->position().toPoint())) close();
}

}  // namespace winsys::qt
