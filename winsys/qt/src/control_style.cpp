// SPDX-License-Identifier: MIT
// Check box indicators that fit the box's rectangle; focus frames on push buttons.
#include "control_style.h"

#include <QCheckBox>
#include <QStyleOption>
#include <algorithm>

namespace winsys::qt {

ControlStyle::ControlStyle(const QString& baseKey) : QProxyStyle(baseKey) {}

int ControlStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                              const QWidget* widget) const {
    const int base = QProxyStyle::pixelMetric(metric, option, widget);
    if ((metric == PM_IndicatorWidth || metric == PM_IndicatorHeight) &&
        qobject_cast<const QCheckBox*>(widget) != nullptr && widget->height() > 0) {
        // Width and height alike, so that the indicator stays square.
        return std::min(base, widget->height());
    }
    return base;
}

void ControlStyle::drawControl(ControlElement element, const QStyleOption* option,
                               QPainter* painter, const QWidget* widget) const {
    QProxyStyle::drawControl(element, option, painter, widget);
    const State cues = State_HasFocus | State_KeyboardFocusChange;
    if (element != CE_PushButton || (option->state & cues) != cues) return;
    QStyleOptionFocusRect frame;
    frame.QStyleOption::operator=(*option);
    frame.rect = subElementRect(SE_PushButtonFocusRect, option, widget);
    drawPrimitive(PE_FrameFocusRect, &frame, painter, widget);
}

}  // namespace winsys::qt
