// SPDX-License-Identifier: MIT
// An accessibility factory that exposes each DialogWidget with the dialog role.
#include "accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include "dialog_widget.h"

namespace winsys::qt {
namespace {

QAccessibleInterface* dialogInterface(const QString&, QObject* object) {
    // DialogWidget has no meta-object of its own: Qt asks with the class name "QWidget".
    auto* dialog = object != nullptr && object->isWidgetType()
                       ? dynamic_cast<DialogWidget*>(static_cast<QWidget*>(object))
                       : nullptr;
    // QAccessibleWidget names a window by its title.
    return dialog != nullptr ? new QAccessibleWidget(dialog, QAccessible::Dialog) : nullptr;
}

}  // namespace

void installDialogAccessibility() { QAccessible::installFactory(&dialogInterface); }

}  // namespace winsys::qt
