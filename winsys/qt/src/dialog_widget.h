// SPDX-License-Identifier: MIT
// The Qt window of one of the core's top-level windows: its frame, system menu and state, and
// where it draws its own title bar, that title bar.
#pragma once

#include <QMenu>
#include <QPointer>
#include <QWidget>

#include "winsys/attached_core.h"

namespace winsys::qt {

class DialogWidget final : public QWidget {
  public:
    // `owner`: the owner's window, to centre over and, when `transient`, to belong to.
    // `ownCaption`: the window draws its title bar and frame itself (drawsOwnCaption) around its
    // client area; `flags` must then make it frameless.
    DialogWidget(AttachedCore& core, WindowHandle handle, Qt::WindowFlags flags, QWidget* owner,
                 bool transient, bool ownCaption = false);

    WindowHandle handle() const { return m_handle; }

    // The client area: the parent of the window's controls, at the core's client coordinates.
    QWidget* clientArea() { return m_client != nullptr ? m_client : this; }
    // Fixes the client area at `width` x `height`, the window at that and its own frame.
    void setClientSize(int width, int height);

    // Shows the window; the first time, centred over its owner or on the screen.
    void showFromCore(bool minimised);
    // Takes the core's minimised state without reporting it back as a request.
    void applyMinimised(bool minimised);
    // The control the core has given the focus, null for the window itself.
    void setFocusTarget(QWidget* control);
    // Shows the core's system menu items as a popup at `globalPosition`; a choice goes to the
    // core.
    void showSystemMenu(const std::vector<MenuItem>& items, const QPoint& globalPosition);
    QMenu* systemMenu() const { return m_systemMenu; }
    // The screen position of the client area's top-left corner.
    QPoint clientOrigin() const;
    // Moves the window so that its client area's top-left corner is at `origin` on the screen.
    void moveClientTo(const QPoint& origin);
    // Tells the core where the client area is now: the frame a window manager adds can move it
    // without a move event.
    void reportPosition();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void placeFirstTime();
    void applyFocus();
    QRect captionRect() const;
    QRect closeButtonRect() const;

    AttachedCore& m_core;
    WindowHandle m_handle;
    QPointer<QWidget> m_owner;
    bool m_transient;
    bool m_placed = false;
    bool m_applyingState = false;
    QPointer<QWidget> m_focusTarget;
    QMenu* m_systemMenu;
    QWidget* m_client = nullptr;  // only with its own title bar
    bool m_closePressed = false;
};

}  // namespace winsys::qt
