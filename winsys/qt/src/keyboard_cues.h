// SPDX-License-Identifier: MIT
// Focus frames shown once the keyboard has moved the focus in a window, as Qt shows them.
#pragma once

#include <QObject>

#include "core_link.h"

namespace winsys::qt {

// Qt marks a window for focus frames (Qt::WA_KeyboardFocusChange) only when its own Tab handling
// moves the focus; ours never does, as the core moves it. Installed on the application after the
// input filter, so that it sees Tab and Shift+Tab before that filter hands them to the core and
// swallows them. Qt clears the mark each time it shows the window. A window that takes no input
// (its owner's modal run) gets no mark: the core moves no focus there.
class KeyboardCues final : public QObject {
  public:
    KeyboardCues(const CoreLink& link, QObject* parent) : QObject(parent), m_link(link) {}

    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    const CoreLink& m_link;
};

}  // namespace winsys::qt
