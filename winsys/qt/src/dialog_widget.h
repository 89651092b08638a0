// The Qt window of one of the core's top-level windows: its frame, system menu and state.
#pragma once

#include <QMenu>
#include <QPointer>
#include <QWidget>

#include "core_link.h"

namespace winsys::qt {

class DialogWidget final : public QWidget {
  public:
    // `owner`: the owner's window, to centre over and, when `transient`, to belong to.
    DialogWidget(CoreLink& link, WindowHandle handle, Qt::WindowFlags flags, QWidget* owner,
                 bool transient);

    WindowHandle handle() const { return m_handle; }

    // Shows the window; the first time, centred over its owner or on the screen.
    void showFromCore(bool minimised);
    // Takes the core's minimised state without reporting it back as a request.
    void applyMinimised(bool minimised);
    // The control the core has given the focus, null for the window itself.
    void setFocusTarget(QWidget* control);
    // Opens the system menu at `globalPosition`, unless the window takes no input.
    void openSystemMenu(const QPoint& globalPosition);
    QMenu* systemMenu() const { return m_systemMenu; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void placeFirstTime();
    void applyFocus();

    CoreLink& m_link;
    WindowHandle m_handle;
    QPointer<QWidget> m_owner;
    bool m_transient;
    bool m_placed = false;
    bool m_applyingState = false;
    QPointer<QWidget> m_focusTarget;
    QMenu* m_systemMenu;
};

}  // namespace winsys::qt
