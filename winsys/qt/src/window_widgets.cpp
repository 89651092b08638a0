// SPDX-License-Identifier: MIT
// Making the widgets of windows and controls, and showing their texts, icons and geometry.
#include "window_widgets.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>

#include "check_box_widget.h"
#include "qt_conversions.h"
#include "winsys/styles.h"

namespace winsys::qt {
namespace {

const std::vector<IconBitmap>* imagesOf(IconHandle icon, const CoreLink& link) {
    return icon != 0 && link.system != nullptr ? link.system->iconImages(icon) : nullptr;
}

QAbstractButton* makeButton(const Window& control, QWidget* parent, CoreLink& link) {
    QAbstractButton* button = nullptr;
    if (control.isCheckBox()) {
        button = new CheckBoxWidget(parent);
        button->setChecked(control.check != 0);
    } else {
        auto* push = new QPushButton(parent);
        // Outside a QDialog this only draws the default frame; Enter is the core's.
        push->setAutoDefault(false);
        push->setDefault(control.isDefaultPushButton());
        button = push;
    }
    QObject::connect(button, &QAbstractButton::clicked, button, [&link, handle = control.handle] {
        if (link.system != nullptr) link.system->click(handle);
    });
    return button;
}

QLabel* makeStatic(const Window& control, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    if (!control.isIconStatic()) {
        label->setAlignment(staticAlignment(control.style));
        label->setWordWrap(true);
    }
    return label;
}

}  // namespace

DialogWidget* makeTopLevel(const Window& window, QWidget* owner, CoreLink& link) {
    const bool transient = owner != nullptr && (window.exStyle & WS_EX_APPWINDOW) == 0;
    const bool ownCaption =
        drawsOwnCaption(window.style, QGuiApplication::platformName().toStdString());
    Qt::WindowFlags flags = windowFlags(window.style, transient);
    // Only the window type stays: Qt gives a frameless window that asks for title bar hints a
    // frame after all.
    if (ownCaption) flags = (flags & Qt::WindowType_Mask) | Qt::FramelessWindowHint;
    auto* dialog = new DialogWidget(link, window.handle, flags, owner, transient, ownCaption);
    dialog->setFont(toQFont(window.font));
    dialog->setClientSize(window.rect.width(), window.rect.height());
    showText(window, *dialog);
    showIcon(window, *dialog, link);
    return dialog;
}

QWidget* makeControl(const Window& control, QWidget* parent, CoreLink& link) {
    if (auto* dialog = dynamic_cast<DialogWidget*>(parent)) parent = dialog->clientArea();
    QWidget* widget = nullptr;
    if (control.kind == WindowKind::Button) {
        widget = makeButton(control, parent, link);
    } else if (control.kind == WindowKind::Static) {
        widget = makeStatic(control, parent);
    } else {
        return nullptr;
    }
    // The core decides where the focus goes; Qt must not move it on a click or a Tab.
    widget->setFocusPolicy(Qt::NoFocus);
    widget->setFont(toQFont(control.font));
    showText(control, *widget);
    showIcon(control, *widget, link);
    widget->setGeometry(control.rect.left, control.rect.top, control.rect.width(),
                        control.rect.height());
    widget->setEnabled(control.enabled);
    widget->setVisible(control.visible);
    return widget;
}

void showText(const Window& window, QWidget& widget) {
    if (window.isTopLevel()) {
        widget.setWindowTitle(toQString(window.text));
    } else if (auto* button = dynamic_cast<QAbstractButton*>(&widget)) {
        // Qt reads "&" in a button's text as our mnemonic mark and "&&" as an "&".
        button->setText(toQString(window.text));
    } else if (auto* label = dynamic_cast<QLabel*>(&widget);
               label != nullptr && !window.isIconStatic()) {
        label->setText(staticDisplayText(window.text, window.style));
    }
}

void showIcon(const Window& window, QWidget& widget, const CoreLink& link) {
    if (window.isTopLevel()) {
        // The small icon last: at its size its image replaces the big icon's, as the title bar
        // shows the small icon.
        std::vector<const std::vector<IconBitmap>*> icons{imagesOf(window.bigIcon, link)};
        if (window.smallIcon != window.bigIcon) icons.push_back(imagesOf(window.smallIcon, link));
        widget.setWindowIcon(toQIcon(icons));
    } else if (auto* label = dynamic_cast<QLabel*>(&widget);
               label != nullptr && window.isIconStatic()) {
        // The core sizes an icon static to its icon.
        const std::vector<IconBitmap>* images = imagesOf(window.staticIcon, link);
        label->setPixmap(images != nullptr ? iconPixmap(*images, window.rect.width()) : QPixmap());
    }
}

}  // namespace winsys::qt
