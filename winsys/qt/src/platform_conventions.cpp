// SPDX-License-Identifier: MIT
// The control style, the keyboard cues and the dialogs' accessibility, installed together.
#include "platform_conventions.h"

#include <QStyle>

#include "accessibility.h"
#include "control_style.h"
#include "keyboard_cues.h"

namespace winsys::qt {

void installPlatformConventions(QApplication& application, const CoreLink& link) {
    // The style Qt chose stays the base; the application owns its style and the filter.
    QApplication::setStyle(new ControlStyle(QApplication::style()->name()));
    application.installEventFilter(new KeyboardCues(link, &application));
    installDialogAccessibility();
}

}  // namespace winsys::qt
