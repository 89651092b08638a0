// Focus frames shown once the keyboard has moved the focus in a window, as Qt shows them.
#pragma once

#include <QObject>

namespace winsys::qt {

// Qt marks a window for focus frames (Qt::WA_KeyboardFocusChange) only when its own Tab handling
// moves the focus; ours never does, as the core moves it. Installed on the application after the
// input filter, so that it sees Tab and Shift+Tab before that filter hands them to the core and
// swallows them. Qt clears the mark each time it shows the window.
class KeyboardCues final : public QObject {
  public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace winsys::qt
