// SPDX-License-Identifier: MIT
// Conversions from the core's fonts, texts, styles and icons to Qt's.
#include "qt_conversions.h"

#include <algorithm>
#include <cstring>

#include "winsys/styles.h"

namespace winsys::qt {

// Turns the core's plain records into Qt values; the functions share no state, and each result
// depends on its arguments alone. Both icon functions go through toQImage, whose null image marks
// a bitmap that can't be used. The window mirror calls most of these while it builds or updates a
// widget, and measuring uses the same toQFont as drawing, so the two agree.
QString toQString(const std::string& utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QFont toQFont(const Font& font) {
    QFont result(toQString(font.face));
    // Let fontconfig substitute a face that is not installed by a sans serif one.
    result.setStyleHint(QFont::SansSerif);
    // Qt rejects a point size of zero or less, so such a size becomes 8.
    result.setPointSize(font.pointSize > 0 ? font.pointSize : 8);
    // A weight of 0 or less leaves Qt's normal weight; larger ones are held to the 1 to 1000 that
    // QFont accepts.
    if (font.weight > 0)
        result.setWeight(static_cast<QFont::Weight>(std::clamp(font.weight, 1, 1000)));
    result.setItalic(font.italic);
    return result;
}

QString staticDisplayText(const std::string& text, std::uint32_t style) {
    const QString raw = toQString(text);
    if ((style & SS_NOPREFIX) != 0) return raw;
    QString shown;
    shown.reserve(raw.size());
    // "A&&B &C" becomes "A&B C": the first mark of a pair adds one ampersand and skips its twin,
    // and a single one adds nothing, even at the end of the text.
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] != u'&') {
            shown += raw[i];
        } else if (i + 1 < raw.size() && raw[i + 1] == u'&') {
            shown += u'&';
            ++i;
        }
    }
    return shown;
}

Qt::Alignment staticAlignment(std::uint32_t style) {
    // The type is a number within the masked bits, not a set of flags, so it is compared whole.
    switch (style & SS_TYPEMASK) {
        case SS_CENTER:
            return Qt::AlignHCenter | Qt::AlignTop;
        case SS_RIGHT:
            return Qt::AlignRight | Qt::AlignTop;
        default:
            return Qt::AlignLeft | Qt::AlignTop;
    }
}

Qt::WindowFlags windowFlags(std::uint32_t style, bool transient) {
    // A Qt::Dialog without a transient parent is put under the client leader by some window
    // managers and loses its taskbar entry, so only owned windows are dialogs.
    Qt::WindowFlags flags = transient ? Qt::Dialog : Qt::Window;
    // Turns off Qt's default title bar hints, so that just the ones added below are asked for.
    flags |= Qt::CustomizeWindowHint;
    if ((style & WS_CAPTION) == 0) return flags | Qt::FramelessWindowHint;
    flags |= Qt::WindowTitleHint;
    // Without a system menu the minimise and maximise styles have no effect here.
    if ((style & WS_SYSMENU) != 0) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if ((style & WS_MINIMIZEBOX) != 0) flags |= Qt::WindowMinimizeButtonHint;
        if ((style & WS_MAXIMIZEBOX) != 0) flags |= Qt::WindowMaximizeButtonHint;
    }
    return flags;
}

bool drawsOwnCaption(std::uint32_t style, std::string_view platformName) {
    // "wayland", "wayland-egl" and the like: every Wayland platform plugin uses Qt's decoration.
    if (!platformName.starts_with("wayland")) return false;
    if ((style & WS_CAPTION) == 0) return false;
    return (style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) == 0;
}

QImage toQImage(const IconBitmap& bitmap) {
    // Negative sides count as 0 before the cast, which would otherwise wrap them to huge sizes.
    const auto pixels = static_cast<std::size_t>(std::max(bitmap.width, 0)) *
                        static_cast<std::size_t>(std::max(bitmap.height, 0));
    if (pixels == 0 || bitmap.argb.size() < pixels) return {};
    QImage image(bitmap.width, bitmap.height, QImage::Format_ARGB32);
    for (int row = 0; row < bitmap.height; ++row) {
        std::memcpy(image.scanLine(row),
                    bitmap.argb.data() +
                        static_cast<std::size_t>(row) * static_cast<std::size_t>(bitmap.width),
                    static_cast<std::size_t>(bitmap.width) * sizeof(std::uint32_t));
    }
    return image;
}

QIcon toQIcon(const std::vector<const std::vector<IconBitmap>*>& icons) {
    QIcon result;
    for (const std::vector<IconBitmap>* images : icons) {
        if (images == nullptr) continue;
        for (const IconBitmap& bitmap : *images) {
            const QImage image = toQImage(bitmap);
            if (!image.isNull()) result.addPixmap(QPixmap::fromImage(image));
        }
    }
    return result;
}

QPixmap iconPixmap(const std::vector<IconBitmap>& images, int size) {
    const IconBitmap* chosen = nullptr;
    for (const IconBitmap& bitmap : images) {
        if (bitmap.width == size && bitmap.height == size) {
            chosen = &bitmap;
            break;
        }
        // Strictly larger, so the first of equal areas stays. For size 24, images of 16, 32 and 48
        // give the 48 one, scaled down.
        if (chosen == nullptr || bitmap.width * bitmap.height > chosen->width * chosen->height) {
            chosen = &bitmap;
        }
    }
    if (chosen == nullptr) return {};
    QImage image = toQImage(*chosen);
    if (image.isNull()) return {};
    if (image.width() != size || image.height() != size) {
        image = image.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return QPixmap::fromImage(image);
}

}  // namespace winsys::qt
