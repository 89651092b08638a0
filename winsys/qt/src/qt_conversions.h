// SPDX-License-Identifier: MIT
// Conversions from the core's records (fonts, texts, styles, icons) to their Qt counterparts.
#pragma once

#include <QFont>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "winsys/window.h"

namespace winsys::qt {

QString toQString(const std::string& utf8);

// The font a window's text is drawn in and measured with.
QFont toQFont(const Font& font);

// What a static control shows for its text: "&&" is a literal ampersand and a single "&" marks
// the mnemonic and is not shown, unless the style has SS_NOPREFIX.
QString staticDisplayText(const std::string& text, std::uint32_t style);
Qt::Alignment staticAlignment(std::uint32_t style);

// Title bar and frame of a top-level window; `transient` when it belongs to its owner.
Qt::WindowFlags windowFlags(std::uint32_t style, bool transient);

// Whether a top-level window draws its own title bar on the Qt platform `platformName`: under
// Wayland Qt's own title bar offers minimise and maximise whatever the flags say, so a window with
// a title bar and neither box draws one with the close button alone (and is frameless for Qt).
bool drawsOwnCaption(std::uint32_t style, std::string_view platformName);

QImage toQImage(const IconBitmap& bitmap);
// Every image of every icon given, as one icon for the window manager to choose from; of two
// images of one size, the later one's.
QIcon toQIcon(const std::vector<const std::vector<IconBitmap>*>& icons);
// The image of `size` x `size`, else the largest one scaled to that size.
QPixmap iconPixmap(const std::vector<IconBitmap>& images, int size);

}  // namespace winsys::qt
