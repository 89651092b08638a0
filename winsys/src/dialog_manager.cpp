// SPDX-License-Identifier: MIT
// The dialog manager: a dialog and its controls from a decoded template.
#include <algorithm>
#include <cctype>

#include "resources/text.h"
#include "winsys/dialog_units.h"
#include "winsys/messages.h"
#include "winsys/styles.h"
#include "winsys/window_system.h"

namespace winsys {
namespace {

// Accepts a class by its atom or by its name in any letter case, so "BUTTON" and "Button" are the
// same. Empty for every other class, on which createDialog refuses the template.
std::optional<WindowKind> controlKind(const resources::NameOrOrdinal& windowClass) {
    if (windowClass.ordinal) {
        if (*windowClass.ordinal == resources::kButtonClassAtom) return WindowKind::Button;
        if (*windowClass.ordinal == resources::kStaticClassAtom) return WindowKind::Static;
        return std::nullopt;
    }
    std::string name = resources::toUtf8(windowClass.name);
    // The unsigned char matters: std::tolower is undefined for the negative values that bytes of
    // non-ASCII UTF-8 text can have as plain char.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (name == "button") return WindowKind::Button;
    if (name == "static") return WindowKind::Static;
    return std::nullopt;
}

// Width and height are converted on their own and added to the converted corner, so items of equal
// template size are equally large in pixels wherever they stand. A left of 11 and a width of 75
// give a right of 86.
Rect toPixels(int x, int y, int cx, int cy, BaseUnits base) {
    const int left = horizontalPixels(x, base);
    const int top = verticalPixels(y, base);
    return Rect{left, top, left + horizontalPixels(cx, base), top + verticalPixels(cy, base)};
}

}  // namespace

// Returns 0 when a control's class is unknown or when the dialog is gone by the end of
// WM_INITDIALOG.
WindowHandle WindowSystem::createDialog(const resources::DialogTemplate& dialogTemplate,
                                        WindowHandle owner, WindowProcedure* procedure,
                                        LParam initParam) {
    // Every control must be of a class this window system has, or the dialog is not made.
    for (const resources::DialogItem& item : dialogTemplate.items) {
        // Checked before any window exists, so a refusal leaves nothing to undo, and the later
        // dereference of controlKind's result relies on it.
        if (!controlKind(item.windowClass)) return 0;
    }

    Font font;
    if (dialogTemplate.font) {
        font.face = resources::toUtf8(dialogTemplate.font->typeface);
        font.pointSize = dialogTemplate.font->pointSize;
        font.weight = dialogTemplate.font->weight;
        font.italic = dialogTemplate.font->italic;
    } else {
        font.face = "System";
    }
    // Dialog units depend on the font, so it is measured before any rectangle is converted; the
    // dialog and its controls share the one base.
    const FontMetrics metrics = m_presenter.measureFont(font);
    const BaseUnits base{metrics.averageCharWidth, metrics.charHeight};

    WindowDescription description;
    description.kind = WindowKind::Dialog;
    description.owner = owner;
    // The dialog becomes visible when shown, not while its controls are still being made.
    description.style = dialogTemplate.style & ~static_cast<std::uint32_t>(WS_VISIBLE);
    description.exStyle = dialogTemplate.exStyle;
    description.text = resources::toUtf8(dialogTemplate.title);
    description.rect =
        toPixels(dialogTemplate.x, dialogTemplate.y, dialogTemplate.cx, dialogTemplate.cy, base);
    description.font = font;
    description.procedure = procedure;
    const WindowHandle dialog = createWindow(description);

    for (const resources::DialogItem& item : dialogTemplate.items) {
        WindowDescription control;
        control.kind = *controlKind(item.windowClass);
        control.parent = dialog;
        control.style = item.style;
        control.exStyle = item.exStyle;
        control.id = item.id;
        // A title given as an ordinal is no text; for an icon static it names the icon loaded
        // below.
        if (!item.title.ordinal) control.text = resources::toUtf8(item.title.name);
        control.rect = toPixels(item.x, item.y, item.cx, item.cy, base);
        // A temporary Window, used only to ask isIconStatic of the kind and style while the
        // rectangle can still be corrected before creation.
        Window shape;
        shape.kind = control.kind;
        shape.style = control.style;
        if (shape.isIconStatic()) {
            // An icon static takes its icon's size at its template corner: an icon is never
            // scaled, so the template's width and height would only be wrong by a few pixels.
            control.rect.right = control.rect.left + systemMetric(SM_CXICON);
            control.rect.bottom = control.rect.top + systemMetric(SM_CYICON);
        }
        control.font = font;
        const WindowHandle handle = createWindow(control);
        // The icon is set after creation, so the presenter needs its own notice of it. Without a
        // loader the control stays without an icon.
        if (item.title.ordinal && lookup(handle)->isIconStatic() && m_iconLoader) {
            lookup(handle)->staticIcon = m_iconLoader(*item.title.ordinal);
            m_presenter.windowChanged(*lookup(handle), Change::Icon);
        }
    }

    // Sent once all controls are made, so the procedure can find them. A result of 0 means that
    // the procedure has dealt with the focus itself.
    const LResult focusDefault = send(dialog, WM_INITDIALOG, 0, initParam);
    // The procedure may have destroyed the dialog while handling the message, so the handle is
    // looked up afresh before use.
    Window* window = lookup(dialog);
    if (window == nullptr) return 0;
    if (focusDefault != 0) focusFirstTabStop(*window);
    // Asks the template's style, as WS_VISIBLE was taken out of the description's.
    if ((dialogTemplate.style & WS_VISIBLE) != 0) showWindow(dialog, true);
    return dialog;
}

}  // namespace winsys
