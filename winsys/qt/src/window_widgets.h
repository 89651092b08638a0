// SPDX-License-Identifier: MIT
// The widgets that show the core's windows and controls, and what each of them shows.
#pragma once

#include <QWidget>

#include "core_link.h"
#include "dialog_widget.h"
#include "winsys/window.h"

namespace winsys::qt {

DialogWidget* makeTopLevel(const Window& window, QWidget* owner, CoreLink& link);
// A push button, check box or label in `parent`; null for a kind that has no widget.
QWidget* makeControl(const Window& control, QWidget* parent, CoreLink& link);

void showText(const Window& window, QWidget& widget);
void showIcon(const Window& window, QWidget& widget, const CoreLink& link);

}  // namespace winsys::qt
