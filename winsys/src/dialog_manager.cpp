// The dialog manager: a dialog and its controls from a decoded template.
#include <algorithm>
#include <cctype>

#include "resources/resource_constants.h"
#include "winsys/dialog_units.h"
#include "winsys/messages.h"
#include "winsys/window_system.h"

namespace winsys {
namespace {

std::string narrow(const std::u16string& text) {
    // Templates hold UTF-16; the core keeps UTF-8.
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::optional<WindowKind> controlKind(const resources::NameOrOrdinal& windowClass) {
    if (windowClass.ordinal) {
        if (*windowClass.ordinal == resources::kButtonClassAtom) return WindowKind::Button;
        if (*windowClass.ordinal == resources::kStaticClassAtom) return WindowKind::Static;
        return std::nullopt;
    }
    std::string name = narrow(windowClass.name);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (name == "button") return WindowKind::Button;
    if (name == "static") return WindowKind::Static;
    return std::nullopt;
}

Rect toPixels(int x, int y, int cx, int cy, BaseUnits base) {
    const int left = horizontalPixels(x, base);
    const int top = verticalPixels(y, base);
    return Rect{left, top, left + horizontalPixels(cx, base), top + verticalPixels(cy, base)};
}

}  // namespace

WindowHandle WindowSystem::createDialog(const resources::DialogTemplate& dialogTemplate,
                                        WindowHandle owner, WindowProcedure* procedure,
                                        LParam initParam) {
    // Every control must be of a class this window system has, or the dialog is not made.
    for (const resources::DialogItem& item : dialogTemplate.items) {
        if (!controlKind(item.windowClass)) return 0;
    }

    Font font;
    if (dialogTemplate.font) {
        font.face = narrow(dialogTemplate.font->typeface);
        font.pointSize = dialogTemplate.font->pointSize;
        font.weight = dialogTemplate.font->weight;
        font.italic = dialogTemplate.font->italic;
    } else {
        font.face = "System";
    }
    const FontMetrics metrics = m_presenter.measureFont(font);
    const BaseUnits base{metrics.averageCharWidth, metrics.charHeight};

    WindowSpec spec;
    spec.kind = WindowKind::Dialog;
    spec.owner = owner;
    // The dialog becomes visible when shown, not while its controls are still being made.
    spec.style = dialogTemplate.style & ~static_cast<std::uint32_t>(WS_VISIBLE);
    spec.exStyle = dialogTemplate.exStyle;
    spec.text = narrow(dialogTemplate.title);
    spec.rect =
        toPixels(dialogTemplate.x, dialogTemplate.y, dialogTemplate.cx, dialogTemplate.cy, base);
    spec.font = font;
    spec.procedure = procedure;
    const WindowHandle dialog = createWindow(spec);

    for (const resources::DialogItem& item : dialogTemplate.items) {
        WindowSpec control;
        control.kind = *controlKind(item.windowClass);
        control.parent = dialog;
        control.style = item.style;
        control.exStyle = item.exStyle;
        control.id = item.id;
        if (!item.title.ordinal) control.text = narrow(item.title.name);
        control.rect = toPixels(item.x, item.y, item.cx, item.cy, base);
        control.font = font;
        const WindowHandle handle = createWindow(control);
        if (item.title.ordinal && control.kind == WindowKind::Static &&
            (item.style & SS_TYPEMASK) == SS_ICON && m_iconLoader) {
            lookup(handle)->staticIcon = m_iconLoader(*item.title.ordinal);
            m_presenter.windowChanged(*lookup(handle), Change::Icon);
        }
    }

    const LResult focusDefault = send(dialog, WM_INITDIALOG, 0, initParam);
    Window* window = lookup(dialog);
    if (window == nullptr) return 0;
    if (focusDefault != 0) {
        for (const WindowHandle child : window->children) {
            const Window* control = lookup(child);
            if ((control->style & WS_TABSTOP) != 0 && control->visible && control->enabled) {
                setFocus(child);
                break;
            }
        }
    }
    if ((dialogTemplate.style & WS_VISIBLE) != 0) showWindow(dialog, true);
    return dialog;
}

}  // namespace winsys
