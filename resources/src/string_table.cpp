// SPDX-License-Identifier: MIT
// Decoding of string-table blocks and lookup of a string by id.
#include "resources/string_table.h"

#include "byte_reader.h"

namespace resources {

Decoded<StringBlock> decodeStringBlock(std::span<const std::uint8_t> data) {
    detail::ByteReader reader(data, "string table block");
    StringBlock block;
    for (std::u16string& text : block) {
        const std::uint16_t length = reader.u16();
        const auto units = reader.bytes(std::size_t{length} * 2);  // empty when cut short
        text.reserve(units.size() / 2);
        for (std::size_t i = 0; i < units.size(); i += 2) {
            text.push_back(static_cast<char16_t>(detail::u16At(units, i)));
        }
    }
    return reader.result(std::move(block));
}

Decoded<std::optional<std::u16string>> loadString(const Module& module, std::uint16_t id,
                                                  std::uint16_t language) {
    const auto blockId = static_cast<std::uint16_t>(id / kStringsPerBlock + 1);
    const auto data = module.find(ResourceType::String, blockId, language);
    if (!data) return std::optional<std::u16string>();
    QUORIN_TRY_ASSIGN(StringBlock block, decodeStringBlock(*data));
    return std::optional(std::move(block[id % kStringsPerBlock]));
}

}  // namespace resources
