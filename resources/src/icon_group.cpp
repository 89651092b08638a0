// SPDX-License-Identifier: MIT
// Decoding of icon groups (GRPICONDIR and its entries).
#include "resources/icon_group.h"

#include <string>

#include "byte_reader.h"

namespace resources {
namespace {

// Checks the 6-byte header of an icon group, then reads as many 14-byte entries as it announces,
// without looking at the images they name.
constexpr std::uint16_t kIconType = 1;  // 2 would be a cursor group

// One byte cannot hold 256, so 0 stands for it: 48 stays 48, 0 becomes 256.
int pixelsFromByte(std::uint8_t stored) { return stored == 0 ? 256 : stored; }

}  // namespace

Decoded<std::vector<IconGroupEntry>> decodeIconGroup(std::span<const std::uint8_t> data) {
    detail::ByteReader reader(data, "icon group");
    if (const std::uint16_t reserved = reader.u16(); reserved != 0) {
        return reader.failAt(0, "reserved field is " + std::to_string(reserved) + ", not 0");
    }
    if (const std::uint16_t type = reader.u16(); type != kIconType) {
        return reader.failAt(2, "type " + std::to_string(type) + " is not an icon group");
    }
    const std::uint16_t count = reader.u16();
    std::vector<IconGroupEntry> entries;
    // An entry cut short is still appended, with zeros for the missing fields, but the loop then
    // ends and reader.result() drops the list in favour of the failure.
    for (std::uint16_t i = 0; i < count && !reader.failed(); ++i) {
        IconGroupEntry entry;
        entry.width = pixelsFromByte(reader.u8());
        entry.height = pixelsFromByte(reader.u8());
        entry.colourCount = reader.u8();
        reader.skip(1);  // reserved
        entry.planes = reader.u16();
        entry.bitCount = reader.u16();
        entry.bytes = reader.u32();
        entry.iconId = reader.u16();
        entries.push_back(entry);
    }
    return reader.result(std::move(entries));
}

}  // namespace resources
