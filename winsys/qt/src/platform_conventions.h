// SPDX-License-Identifier: MIT
// What the presenter adds to Qt's application so that our windows look and read as dialogs.
#pragma once

#include <QApplication>

#include "winsys/attached_core.h"

namespace winsys::qt {

// Once, right after the input filter is installed: the control style, the keyboard cues (which
// must see keys before that filter) and the dialogs' accessibility.
void installPlatformConventions(QApplication& application, const AttachedCore& core);

}  // namespace winsys::qt
