// SPDX-License-Identifier: MIT
// The control style, the keyboard cues and the dialogs' accessibility, installed together.
#include "platform_conventions.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCheckBox>
#include <QKeyEvent>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>
#include <algorithm>

#include "dialog_widget.h"

namespace winsys::qt {
namespace {

// The application's style: the one Qt chose, with check box indicators that fit short boxes and
// focus frames on push buttons.
class ControlStyle final : public QProxyStyle {
  public:
    // `baseKey`: the style Qt chose (QStyleFactory's name for it), which this one adjusts.
    explicit ControlStyle(const QString& baseKey) : QProxyStyle(baseKey) {}

    // A check box's indicator is no taller than the box: the template makes boxes 8 dialog units
    // high, which at small fonts is less than the style's indicator, and the dialog manager's
    // rectangle is never made taller to fit it.
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        const int base = QProxyStyle::pixelMetric(metric, option, widget);
        if ((metric == PM_IndicatorWidth || metric == PM_IndicatorHeight) &&
            qobject_cast<const QCheckBox*>(widget) != nullptr && widget->height() > 0) {
            // Width and height alike, so that the indicator stays square.
            return std::min(base, widget->height());
        }
        return base;
    }

    // A push button with the keyboard focus shows the style's focus frame as a check box does;
    // some styles (Fusion) draw a focused default button exactly as an unfocused one.
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        QProxyStyle::drawControl(element, option, painter, widget);
        const State cues = State_HasFocus | State_KeyboardFocusChange;
        if (element != CE_PushButton || (option->state & cues) != cues) return;
        QStyleOptionFocusRect frame;
        frame.QStyleOption::operator=(*option);
        frame.rect = subElementRect(SE_PushButtonFocusRect, option, widget);
        drawPrimitive(PE_FrameFocusRect, &frame, painter, widget);
    }
};

bool movesTheFocus(const QKeyEvent& event) {
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    return (event.key() == Qt::Key_Tab || event.key() == Qt::Key_Backtab) &&
           (modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier);
}

// Qt marks a window for focus frames (Qt::WA_KeyboardFocusChange) only when its own Tab handling
// moves the focus; ours never does, as the core moves it. Installed on the application after the
// input filter, so that it sees Tab and Shift+Tab before that filter hands them to the core and
// swallows them. Qt clears the mark each time it shows the window. A window that takes no input
// (its owner's modal run) gets no mark: the core moves no focus there.
class KeyboardCues final : public QObject {
  public:
    KeyboardCues(const AttachedCore& core, QObject* parent) : QObject(parent), m_core(core) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
        auto* window = dynamic_cast<DialogWidget*>(static_cast<QWidget*>(watched)->window());
        if (window == nullptr || window->testAttribute(Qt::WA_KeyboardFocusChange)) return false;
        if (!movesTheFocus(*static_cast<QKeyEvent*>(event))) return false;
        if (m_core.system == nullptr || !m_core.system->acceptsInput(window->handle())) {
            return false;
        }
        window->setAttribute(Qt::WA_KeyboardFocusChange);
        // The focus may stay where it is (a window with one tab stop), so nothing else repaints
        // it.
        window->update();
        return false;
    }

  private:
    const AttachedCore& m_core;
};

// Our top-levels are plain widgets, which Qt exposes as a "client" area (AT-SPI "filler"); they
// are dialogs, and are exposed as such. Their controls keep Qt's own interfaces.
QAccessibleInterface* dialogInterface(const QString&, QObject* object) {
    // DialogWidget has no meta-object of its own: Qt asks with the class name "QWidget".
    auto* dialog = object != nullptr && object->isWidgetType()
                       ? dynamic_cast<DialogWidget*>(static_cast<QWidget*>(object))
                       : nullptr;
    // QAccessibleWidget names a window by its title.
    return dialog != nullptr ? new QAccessibleWidget(dialog, QAccessible::Dialog) : nullptr;
}

}  // namespace

void installPlatformConventions(QApplication& application, const AttachedCore& core) {
    // The style Qt chose stays the base; the application owns its style and the filter.
    QApplication::setStyle(new ControlStyle(QApplication::style()->name()));
    application.installEventFilter(new KeyboardCues(core, &application));
    QAccessible::installFactory(&dialogInterface);
}

}  // namespace winsys::qt
