// SPDX-License-Identifier: MIT
// Decoding of dialog templates in the classic (DLGTEMPLATE) and extended (DLGTEMPLATEEX) forms.
#include "resources/dialog_template.h"

#include <string>

#include "byte_reader.h"

namespace resources {
namespace {

// Reads a dialog template front to back with one ByteReader, whose offset and first failure are
// the state shared by the functions here. The first two words decide the form; then come the
// header, the font block if the style asks for one, and the controls, whose two layouts end in the
// same readItemTail. Fields have to be read in stored order, since a read moves the offset for the
// next. After a failure the reads yield zeros and empty values, and the final reader.result()
// returns that failure instead of the half-filled template.
constexpr std::uint16_t kExtendedVersion = 1;
constexpr std::uint16_t kExtendedSignature = 0xFFFF;

void readGeometry(detail::ByteReader& reader, std::int16_t& x, std::int16_t& y, std::int16_t& cx,
                  std::int16_t& cy) {
    x = reader.i16();
    y = reader.i16();
    cx = reader.i16();
    cy = reader.i16();
}

// The item's class, title and creation data; shared by both forms except for the size rule of
// the creation data.
void readItemTail(detail::ByteReader& reader, DialogItem& item, bool extended) {
    item.windowClass = reader.nameOrOrdinal();
    item.title = reader.nameOrOrdinal();
    // Taken before the read, so that a bad size is reported at the size word and not after it.
    const std::size_t sizeOffset = reader.offset();
    const std::uint16_t size = reader.u16();
    std::size_t dataBytes = size;
    if (!extended && size != 0) {
        // The classic form's size word counts itself.
        if (size < 2) {
            reader.failAt(sizeOffset, "creation data size " + std::to_string(size) +
                                          " cannot count its own 2 bytes");
            return;
        }
        // A classic size of 6 leaves 4 bytes of data; a size of 0 never gets here and means no
        // data.
        dataBytes = size - 2u;
    }
    const auto data = reader.bytes(dataBytes);
    item.creationData.assign(data.begin(), data.end());
}

DialogItem readClassicItem(detail::ByteReader& reader) {
    DialogItem item;
    item.style = reader.u32();
    item.exStyle = reader.u32();
    readGeometry(reader, item.x, item.y, item.cx, item.cy);
    // Signed 16 bits, then widened: a stored 0xFFFF becomes -1, as 0xFFFFFFFF does in the extended
    // form.
    item.id = reader.i16();
    readItemTail(reader, item, false);
    return item;
}

DialogItem readExtendedItem(detail::ByteReader& reader) {
    DialogItem item;
    // Besides the help id, this form stores exStyle before style, the reverse of the classic
    // order.
    item.helpId = reader.u32();
    item.exStyle = reader.u32();
    item.style = reader.u32();
    readGeometry(reader, item.x, item.y, item.cx, item.cy);
    item.id = reader.i32();
    readItemTail(reader, item, true);
    return item;
}

}  // namespace

Decoded<DialogTemplate> decodeDialogTemplate(std::span<const std::uint8_t> data) {
    detail::ByteReader reader(data, "dialog template");
    DialogTemplate result;

    // The extended form opens with version 1 and signature 0xFFFF where the classic form has the
    // low half of its style; 0xFFFF in that place is no classic template.
    const std::uint16_t first = reader.u16();
    const std::uint16_t second = reader.u16();
    // Data too short for these two words reads as zero, takes the classic branch and is refused by
    // reader.result().
    if (second == kExtendedSignature) {
        if (first != kExtendedVersion) {
            return reader.failAt(0,
                                 "extended form of version " + std::to_string(first) + ", not 1");
        }
        result.extended = true;
        result.helpId = reader.u32();
        result.exStyle = reader.u32();
        result.style = reader.u32();
    } else {
        // The words 0x0040 and 0x80C8 make the style 0x80C80040.
        result.style = first | (std::uint32_t{second} << 16);
        result.exStyle = reader.u32();
    }
    const std::uint16_t itemCount = reader.u16();
    readGeometry(reader, result.x, result.y, result.cx, result.cy);
    result.menu = reader.nameOrOrdinal();
    result.windowClass = reader.nameOrOrdinal();
    result.title = reader.string();

    if (result.style & kSetFontStyle) {
        DialogFont font;
        font.pointSize = reader.u16();
        if (result.extended) {
            font.weight = reader.u16();
            font.italic = reader.u8() != 0;
            font.charset = reader.u8();
        }
        font.typeface = reader.string();
        result.font = std::move(font);
    }

    for (std::uint16_t i = 0; i < itemCount && !reader.failed(); ++i) {
        // Controls start on 4-byte boundaries: one that ends at offset 50 is followed by the next
        // at 52. Because alignTo4() stops at the end of the data, nothing remaining here means
        // that announced controls are absent.
        reader.alignTo4();
        if (reader.remaining() == 0) {
            return reader.fail("truncated: " + std::to_string(itemCount) + " controls announced, " +
                               std::to_string(i) + " present");
        }
        result.items.push_back(result.extended ? readExtendedItem(reader)
                                               : readClassicItem(reader));
    }
    return reader.result(std::move(result));
}

}  // namespace resources
