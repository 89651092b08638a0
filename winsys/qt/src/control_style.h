// SPDX-License-Identifier: MIT
// The application's style: Qt's own, with check box indicators that fit short boxes and focus
// frames on push buttons.
#pragma once

#include <QProxyStyle>

namespace winsys::qt {

class ControlStyle final : public QProxyStyle {
  public:
    // `baseKey`: the style Qt chose (QStyleFactory's name for it), which this one adjusts.
    explicit ControlStyle(const QString& baseKey);

    // A check box's indicator is no taller than the box: the template makes boxes 8 dialog units
    // high, which at small fonts is less than the style's indicator, and the dialog manager's
    // rectangle is never made taller to fit it.
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override;
    // A push button with the keyboard focus shows the style's focus frame as a check box does;
    // some styles (Fusion) draw a focused default button exactly as an unfocused one.
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
};

}  // namespace winsys::qt
