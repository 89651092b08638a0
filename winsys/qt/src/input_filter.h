// SPDX-License-Identifier: MIT
// The keys and mouse presses of the presenter's windows, before Qt's own handling sees them.
#pragma once

#include <QObject>

#include "core_link.h"

namespace winsys::qt {

// Installed on the application: the dialog keys go to the core and are swallowed, so Qt never
// moves the focus, clicks a button or toggles a box by itself.
class InputFilter final : public QObject {
  public:
    explicit InputFilter(CoreLink& link) : m_link(link) {}

    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    CoreLink& m_link;
};

}  // namespace winsys::qt
