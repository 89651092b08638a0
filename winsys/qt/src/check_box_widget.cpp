// SPDX-License-Identifier: MIT
// Painting a check box from a picture of each look it has had.
#include "check_box_widget.h"

#include <QEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace winsys::qt {
namespace {
// More looks than a box can have at once (checked or not, focused, greyed, pressed, hovered) mean
// that something the key does not hold changed: start again.
constexpr std::size_t kMostLooks = 16;
}  // namespace

void CheckBoxWidget::paintEvent(QPaintEvent*) {
    QStyleOptionButton option;
    initStyleOption(&option);
    QPainter painter(this);
    painter.drawPixmap(0, 0, pictureFor(option));
}

const QPixmap& CheckBoxWidget::pictureFor(const QStyleOptionButton& option) {
    const qreal ratio = devicePixelRatioF();
    const int state = static_cast<int>(option.state);
    for (const Look& look : m_looks) {
        if (look.state == state && look.size == size() && look.pixelRatio == ratio &&
            look.text == option.text) {
            return look.picture;
        }
    }
    if (m_looks.size() >= kMostLooks) m_looks.clear();
    QPixmap picture(size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    {
        QStylePainter painter(&picture, this);
        // The widget's font at the widget's resolution: a picture has its own.
        painter.setFont(QFont(font(), this));
        painter.drawControl(QStyle::CE_CheckBox, option);
    }
    m_looks.push_back({state, option.text, size(), ratio, std::move(picture)});
    return m_looks.back().picture;
}

void CheckBoxWidget::changeEvent(QEvent* event) {
    // What the key does not hold: the pictures of the old palette, font or style are stale.
    switch (event->type()) {
        case QEvent::PaletteChange:
        case QEvent::FontChange:
        case QEvent::StyleChange:
        case QEvent::LayoutDirectionChange:
            m_looks.clear();
            break;
        default:
            break;
    }
    QCheckBox::changeEvent(event);
}

}  // namespace winsys::qt
