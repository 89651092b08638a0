// SPDX-License-Identifier: MIT
// Decoding of the version block: a tree of (length, value length, type, key, value, children).
#include "resources/version_info.h"

#include <string>

#include "byte_reader.h"

namespace resources {
namespace {

constexpr std::uint32_t kFixedSignature = 0xFEEF04BD;
constexpr std::size_t kFixedInfoSize = 13 * 4;
constexpr std::uint16_t kTextValue = 1;
constexpr std::size_t kBlockHeader = 6;
const char* const kKind = "version block";

std::size_t alignTo4(std::size_t offset) { return (offset + 3) & ~std::size_t{3}; }

struct Block {
    std::size_t start = 0;
    std::size_t end = 0;  // start + the block's length; its children lie before it
    std::u16string key;
    std::size_t valueOffset = 0;
    std::span<const std::uint8_t> value;
    std::size_t childrenStart = 0;
};

// A step of the walk: nothing, or the refusal that ends it.
using Step = base::Result<void, DecodeFailure>;

// `data` ends where the enclosing block ends, so a child cannot reach beyond its parent.
// Offsets are counted from the start of the version data, where alignment is counted too.
Decoded<Block> readBlock(std::span<const std::uint8_t> data, std::size_t start) {
    detail::ByteReader reader(data, kKind);
    reader.seek(start);
    Block block;
    block.start = start;
    const std::uint16_t length = reader.u16();
    if (length < kBlockHeader || length > data.size() - start) {
        return reader.failAt(start, "block length " + std::to_string(length) +
                                        " does not fit in the " +
                                        std::to_string(data.size() - start) + " bytes left");
    }
    block.end = start + length;
    reader = detail::ByteReader(data.first(block.end), kKind);
    reader.seek(start + 2);
    const std::uint16_t valueLength = reader.u16();
    const std::uint16_t type = reader.u16();
    block.key = reader.string();
    reader.alignTo4();
    block.valueOffset = reader.offset();
    // A text value's length counts UTF-16 units, a binary one's bytes.
    block.value =
        reader.bytes(type == kTextValue ? std::size_t{valueLength} * 2 : std::size_t{valueLength});
    block.childrenStart = alignTo4(reader.offset());
    return reader.result(std::move(block));
}

// Visits the children of `parent` in order; the first refusal, a child's or the visitor's, ends
// the walk and is its result.
template <typename Visit>
Step forEachChild(std::span<const std::uint8_t> data, const Block& parent, Visit visit) {
    const auto inside = data.first(parent.end);
    for (std::size_t offset = parent.childrenStart; offset < parent.end;) {
        QUORIN_TRY_ASSIGN(const Block child, readBlock(inside, offset));
        QUORIN_TRY(visit(inside, child));
        offset = alignTo4(child.end);
    }
    return {};
}

DecodeFailure fail(std::size_t offset, const std::string& problem) {
    return decodeFailure(kKind, offset, problem);
}

std::u16string textValue(const Block& block) {
    std::u16string text;
    for (std::size_t i = 0; i + 1 < block.value.size(); i += 2) {
        const auto unit = static_cast<char16_t>(detail::u16At(block.value, i));
        if (unit == 0) break;
        text.push_back(unit);
    }
    return text;
}

// The caller has checked that the value is the fixed part's size.
Decoded<FixedFileInfo> readFixedInfo(const Block& root) {
    detail::ByteReader reader(root.value, kKind);
    if (reader.u32() != kFixedSignature) {
        return fail(root.valueOffset, "fixed part has no signature 0xFEEF04BD");
    }
    FixedFileInfo info;
    for (std::uint32_t* field :
         {&info.structVersion, &info.fileVersionMS, &info.fileVersionLS, &info.productVersionMS,
          &info.productVersionLS, &info.fileFlagsMask, &info.fileFlags, &info.fileOS,
          &info.fileType, &info.fileSubtype, &info.fileDateMS, &info.fileDateLS}) {
        *field = reader.u32();
    }
    return reader.result(info);
}

Step readStringTable(std::span<const std::uint8_t> data, const Block& block,
                     std::vector<VersionStringTable>& tables) {
    tables.push_back({block.key, {}});
    std::vector<VersionString>& strings = tables.back().strings;
    return forEachChild(data, block, [&](auto, const Block& entry) -> Step {
        strings.push_back({entry.key, textValue(entry)});
        return {};
    });
}

Step readTranslations(const Block& var, std::vector<VersionTranslation>& translations) {
    if (var.value.size() % 4 != 0) {
        return fail(var.valueOffset, "translation value of " + std::to_string(var.value.size()) +
                                         " bytes is no list of pairs");
    }
    detail::ByteReader reader(var.value, kKind);
    while (reader.remaining() > 0) {
        VersionTranslation pair;
        pair.language = reader.u16();
        pair.codePage = reader.u16();
        translations.push_back(pair);
    }
    return {};
}

}  // namespace

Decoded<VersionInfo> decodeVersionInfo(std::span<const std::uint8_t> data) {
    QUORIN_TRY_ASSIGN(const Block root, readBlock(data, 0));
    if (root.key != u"VS_VERSION_INFO")
        return fail(kBlockHeader, "root key is not VS_VERSION_INFO");

    VersionInfo info;
    if (!root.value.empty()) {
        if (root.value.size() != kFixedInfoSize) {
            return fail(2, "fixed part of " + std::to_string(root.value.size()) + " bytes, not " +
                               std::to_string(kFixedInfoSize));
        }
        QUORIN_TRY_ASSIGN(info.fixed, readFixedInfo(root));
    }
    const Step walked = forEachChild(data, root, [&](auto inside, const Block& child) -> Step {
        if (child.key == u"StringFileInfo") {
            return forEachChild(inside, child, [&](auto tables, const Block& table) {
                return readStringTable(tables, table, info.stringTables);
            });
        }
        if (child.key == u"VarFileInfo") {
            return forEachChild(inside, child, [&](auto, const Block& var) {
                return var.key == u"Translation" ? readTranslations(var, info.translations)
                                                 : Step();
            });
        }
        return fail(child.start, "unknown block in the version root");
    });
    QUORIN_TRY(walked);
    return info;
}

}  // namespace resources
