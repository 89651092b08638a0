// SPDX-License-Identifier: MIT
// The widgets of the core's windows and controls: made, changed and destroyed with them.
#include "window_mirror.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>

#include "check_box_widget.h"
#include "qt_conversions.h"
#include "winsys/styles.h"

namespace winsys::qt {
namespace {

const std::vector<IconBitmap>* imagesOf(IconHandle icon, const AttachedCore& core) {
    return icon != 0 && core.system != nullptr ? core.system->iconImages(icon) : nullptr;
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

void showIcon(const Window& window, QWidget& widget, const AttachedCore& core) {
    if (window.isTopLevel()) {
        // The small icon last: at its size its image replaces the big icon's, as the title bar
        // shows the small icon.
        std::vector<const std::vector<IconBitmap>*> icons{imagesOf(window.bigIcon, core)};
        if (window.smallIcon != window.bigIcon) icons.push_back(imagesOf(window.smallIcon, core));
        widget.setWindowIcon(toQIcon(icons));
    } else if (auto* label = dynamic_cast<QLabel*>(&widget);
               label != nullptr && window.isIconStatic()) {
        // The core sizes an icon static to its icon.
        const std::vector<IconBitmap>* images = imagesOf(window.staticIcon, core);
        label->setPixmap(images != nullptr ? iconPixmap(*images, window.rect.width()) : QPixmap());
    }
}

QAbstractButton* makeButton(const Window& control, QWidget* parent, AttachedCore& core) {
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
    QObject::connect(button, &QAbstractButton::clicked, button, [&core, handle = control.handle] {
        if (core.system != nullptr) core.system->click(handle);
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

DialogWidget* makeTopLevel(const Window& window, QWidget* owner, AttachedCore& core) {
    const bool transient = owner != nullptr && (window.exStyle & WS_EX_APPWINDOW) == 0;
    const bool ownCaption =
        drawsOwnCaption(window.style, QGuiApplication::platformName().toStdString());
    Qt::WindowFlags flags = windowFlags(window.style, transient);
    // Only the window type stays: Qt gives a frameless window that asks for title bar hints a
    // frame after all.
    if (ownCaption) flags = (flags & Qt::WindowType_Mask) | Qt::FramelessWindowHint;
    auto* dialog = new DialogWidget(core, window.handle, flags, owner, transient, ownCaption);
    dialog->setFont(toQFont(window.font));
    dialog->setClientSize(window.rect.width(), window.rect.height());
    showText(window, *dialog);
    showIcon(window, *dialog, core);
    return dialog;
}

QWidget* makeControl(const Window& control, QWidget* parent, AttachedCore& core) {
    if (auto* dialog = dynamic_cast<DialogWidget*>(parent)) parent = dialog->clientArea();
    QWidget* widget = nullptr;
    if (control.kind == WindowKind::Button) {
        widget = makeButton(control, parent, core);
    } else if (control.kind == WindowKind::Static) {
        widget = makeStatic(control, parent);
    } else {
        return nullptr;
    }
    // The core decides where the focus goes; Qt must not move it on a click or a Tab.
    widget->setFocusPolicy(Qt::NoFocus);
    widget->setFont(toQFont(control.font));
    showText(control, *widget);
    showIcon(control, *widget, core);
    widget->setGeometry(control.rect.left, control.rect.top, control.rect.width(),
                        control.rect.height());
    widget->setEnabled(control.enabled);
    widget->setVisible(control.visible);
    return widget;
}

}  // namespace

QWidget* WindowMirror::find(WindowHandle handle) const {
    const auto it = m_widgets.find(handle);
    return it == m_widgets.end() ? nullptr : it->second;
}

WindowHandle WindowMirror::topLevelShownAs(WId nativeId) const {
    // Our own windows are out of the table before Qt destroys them, so a window found here was
    // destroyed by someone else.
    for (const auto& [handle, widget] : m_widgets) {
        if (widget->isWindow() && widget->internalWinId() == nativeId) return handle;
    }
    return 0;
}

void WindowMirror::created(const Window& window) {
    QWidget* widget = nullptr;
    if (window.isTopLevel()) {
        DialogWidget* dialog = makeTopLevel(window, find(window.owner), m_core);
        if (window.visible) dialog->showFromCore(window.minimised);
        widget = dialog;
    } else if (QWidget* parent = find(window.parent)) {
        widget = makeControl(window, parent, m_core);
    }
    if (widget != nullptr) m_widgets[window.handle] = widget;
    // A handle a core had before may come again: its frames start afresh.
    m_frames.forget(window.handle);
}

void WindowMirror::changed(const Window& window, Change change) {
    QWidget* widget = find(window.handle);
    if (widget == nullptr) return;
    auto* dialog = window.isTopLevel() ? static_cast<DialogWidget*>(widget) : nullptr;
    switch (change) {
        case Change::Text:
            showText(window, *widget);
            break;
        case Change::Check:
            m_frames.changed(window.handle, window.check);
            break;
        case Change::Enabled:
            // A top-level is disabled only while another window's modal run goes on: its
            // controls keep their look, since greying them would tell of a fault there is not.
            if (dialog == nullptr) widget->setEnabled(window.enabled);
            break;
        case Change::Visible:
            if (dialog == nullptr) {
                widget->setVisible(window.visible);
            } else if (window.visible) {
                dialog->showFromCore(window.minimised);
            } else {
                dialog->hide();
            }
            break;
        case Change::Minimised:
            if (dialog != nullptr && window.visible) dialog->applyMinimised(window.minimised);
            break;
        case Change::Icon:
            showIcon(window, *widget, m_core);
            break;
        case Change::Focus:
            if (dialog != nullptr) dialog->setFocusTarget(find(window.focus));
            break;
        case Change::Position:
            if (dialog != nullptr) {
                dialog->moveClientTo(QPoint(window.rect.left, window.rect.top));
            } else {
                widget->setGeometry(window.rect.left, window.rect.top, window.rect.width(),
                                    window.rect.height());
            }
            break;
    }
}

void WindowMirror::destroyed(const Window& window) {
    m_frames.forget(window.handle);
    QWidget* widget = find(window.handle);
    if (widget == nullptr) return;
    m_widgets.erase(window.handle);
    // The core destroys controls before their window; drop any left so none dangles.
    std::erase_if(m_widgets, [widget](const auto& entry) {
        return entry.second != widget && widget->isAncestorOf(entry.second);
    });
    delete widget;
}

void WindowMirror::destroyAll() {
    std::vector<QWidget*> windows;
    for (const auto& [handle, widget] : m_widgets) {
        if (widget->isWindow()) windows.push_back(widget);
        m_frames.forget(handle);
    }
    m_widgets.clear();
    for (QWidget* window : windows) delete window;
}

void WindowMirror::showCheck(WindowHandle control, int check) {
    auto* button = dynamic_cast<QAbstractButton*>(find(control));
    if (button != nullptr && button->isCheckable()) button->setChecked(check != 0);
}

}  // namespace winsys::qt
