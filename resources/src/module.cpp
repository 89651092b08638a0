// SPDX-License-Identifier: MIT
// The walk over a .res file's entries and their lookup by type, id and language.
#include "resources/module.h"

#include <string>

#include "byte_reader.h"

namespace resources {
namespace {

// The header's fields after type and name: data version, memory flags, language, version and
// characteristics.
constexpr std::size_t kFixedTail = 4 + 2 + 2 + 4 + 4;

bool isNullEntry(const ResourceEntry& entry) {
    return entry.data.empty() && entry.type.ordinal == 0 && entry.name.ordinal == 0;
}

}  // namespace

Decoded<Module> Module::open(std::span<const std::uint8_t> resFile) {
    detail::ByteReader reader(resFile, ".res file");
    std::vector<ResourceEntry> entries;
    bool first = true;
    while (reader.remaining() > 0) {
        const std::size_t start = reader.offset();
        const std::uint32_t dataSize = reader.u32();
        const std::uint32_t headerSize = reader.u32();
        ResourceEntry entry;
        entry.type = reader.nameOrOrdinal();
        entry.name = reader.nameOrOrdinal();
        reader.alignTo4();
        if (reader.offset() - start + kFixedTail > headerSize) {
            return reader.failAt(start + 4, "header size " + std::to_string(headerSize) +
                                                " is too small for the entry's header");
        }
        reader.skip(4);  // data version
        reader.skip(2);  // memory flags
        entry.language = reader.u16();
        reader.skip(4 + 4);  // version, characteristics
        if (headerSize > resFile.size() - start) {
            return reader.failAt(start + 4, "header size " + std::to_string(headerSize) +
                                                " runs past the end of the file");
        }
        reader.seek(start + headerSize);
        entry.data = reader.bytes(dataSize);
        reader.alignTo4();
        if (reader.failed()) return reader.failure();

        if (first) {
            // A .res file opens with an empty entry; anything else is not one.
            if (!isNullEntry(entry))
                return reader.failAt(start, "does not open with the empty entry");
            first = false;
            continue;
        }
        entries.push_back(std::move(entry));
    }
    if (first) return reader.fail("is empty");
    return Module(std::move(entries));
}

std::optional<std::span<const std::uint8_t>> Module::find(ResourceType type, std::uint16_t id,
                                                          std::uint16_t language) const {
    for (const ResourceEntry& entry : m_entries) {
        if (entry.type.ordinal == static_cast<std::uint16_t>(type) && entry.name.ordinal == id &&
            entry.language == language) {
            return entry.data;
        }
    }
    return std::nullopt;
}

}  // namespace resources
