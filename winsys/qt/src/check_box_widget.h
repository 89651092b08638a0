// SPDX-License-Identifier: MIT
// A check box whose state only the core changes, painted from pictures of its few looks.
#pragma once

#include <QCheckBox>
#include <QPixmap>
#include <QString>
#include <vector>

namespace winsys::qt {

// A click still emits clicked(), which goes to the core; the core toggles its own state and the
// presenter shows it. Toggling here as well would show a state the core may not have.
class CheckBoxWidget final : public QCheckBox {
  public:
    using QCheckBox::QCheckBox;

  protected:
    void nextCheckState() override {}
    // A box on a line that keeps changing is repainted every frame, and laying out its label is
    // most of what a repaint costs: so each look (checked or not, focused, greyed, ...) is drawn
    // by the style once, into a picture, and later repaints copy the picture.
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    struct Look {
        int state = 0;  // QStyle::State
        QString text;
        QSize size;
        qreal pixelRatio = 1;
        QPixmap picture;
    };
    const QPixmap& pictureFor(const QStyleOptionButton& option);

    std::vector<Look> m_looks;  // a handful: checked or not, times focus and greying
};

}  // namespace winsys::qt
