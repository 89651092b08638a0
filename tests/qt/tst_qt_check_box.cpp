// SPDX-License-Identifier: MIT
// A check box painted from pictures looks exactly as the style draws it, in every state it takes.
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QTest>

#include "check_box_widget.h"

namespace {

// How the style draws a box of that size, text and state, straight onto the widget.
QImage drawnByTheStyle(const QCheckBox& like) {
    QCheckBox plain(like.text());
    plain.resize(like.size());
    plain.setChecked(like.isChecked());
    plain.setEnabled(like.isEnabled());
    plain.setFont(like.font());
    return plain.grab().toImage();
}

}  // namespace

class CheckBoxTest : public QObject {
    Q_OBJECT

  private slots:
    void eachLookIsTheStylesAndFollowsEveryChange() {
        winsys::qt::CheckBoxWidget box("Pin 10");
        box.resize(72, 13);
        const auto same = [&](const char* step) {
            if (box.grab().toImage() != drawnByTheStyle(box)) QFAIL(step);
        };
        same("cleared");
        box.setChecked(true);
        same("checked");
        box.setEnabled(false);
        same("checked, greyed");
        box.setChecked(false);
        same("cleared, greyed, a look seen before");
        box.setEnabled(true);
        box.setText("Pin 11");
        same("a new text");
        QFont bigger = box.font();
        bigger.setPointSize(bigger.pointSize() + 4);
        box.setFont(bigger);
        same("a new font");
        box.resize(90, 20);
        same("a new size");
    }
};

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    CheckBoxTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_qt_check_box.moc"
