// SPDX-License-Identifier: MIT
// A decoded dialog template: the window and its controls, as the resource holds them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "resources/decode_failure.h"
#include "resources/name_or_ordinal.h"

namespace resources {

struct DialogFont {
    std::uint16_t pointSize = 0;
    std::uint16_t weight = 0;  // extended form only
    bool italic = false;       // extended form only
    std::uint8_t charset = 0;  // extended form only
    std::u16string typeface;
};

struct DialogItem {
    std::uint32_t helpId = 0;  // extended form only
    std::uint32_t exStyle = 0;
    std::uint32_t style = 0;
    std::int16_t x = 0, y = 0, cx = 0, cy = 0;
    std::int32_t id = 0;  // the classic form's 16-bit id is sign-extended
    NameOrOrdinal windowClass;
    NameOrOrdinal title;
    std::vector<std::uint8_t> creationData;
};

struct DialogTemplate {
    bool extended = false;  // DLGTEMPLATEEX (version 1, signature 0xFFFF)
    std::uint32_t helpId = 0;
    std::uint32_t exStyle = 0;
    std::uint32_t style = 0;
    std::int16_t x = 0, y = 0, cx = 0, cy = 0;
    NameOrOrdinal menu;
    NameOrOrdinal windowClass;
    std::u16string title;
    std::optional<DialogFont> font;  // present when the style has DS_SETFONT
    std::vector<DialogItem> items;
};

// The style bit that says a font block follows the template's title: the script's DS_SETFONT. Not
// named so here: <windows.h> makes a macro of that name, and a presenter includes both.
inline constexpr std::uint32_t kSetFontStyle = 0x40;

// Class atoms of the predefined control classes.
inline constexpr std::uint16_t kButtonClassAtom = 0x0080;
inline constexpr std::uint16_t kStaticClassAtom = 0x0082;

// Refuses truncated or malformed data.
Decoded<DialogTemplate> decodeDialogTemplate(std::span<const std::uint8_t> data);

}  // namespace resources
