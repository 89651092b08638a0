// SPDX-License-Identifier: MIT
// The kinds of control, read from a window's class and style.
#include "winsys/window.h"

#include "winsys/styles.h"

namespace winsys {
namespace {
std::uint32_t buttonType(const Window& window) { return window.style & BS_TYPEMASK; }
}  // namespace

bool Window::isCheckBox() const {
    return kind == WindowKind::Button &&
           (buttonType(*this) == BS_CHECKBOX || buttonType(*this) == BS_AUTOCHECKBOX);
}

bool Window::isAutoCheckBox() const {
    return kind == WindowKind::Button && buttonType(*this) == BS_AUTOCHECKBOX;
}

bool Window::isPushButton() const {
    return kind == WindowKind::Button &&
           (buttonType(*this) == BS_PUSHBUTTON || buttonType(*this) == BS_DEFPUSHBUTTON);
}

bool Window::isDefaultPushButton() const {
    return kind == WindowKind::Button && buttonType(*this) == BS_DEFPUSHBUTTON;
}

bool Window::isIconStatic() const {
    return kind == WindowKind::Static && (style & SS_TYPEMASK) == SS_ICON;
}

}  // namespace winsys
