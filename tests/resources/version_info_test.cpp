// SPDX-License-Identifier: MIT
// The version block: quorin's compiled values and keys in order, and refusal of truncated or
// malformed blocks.
#include <gtest/gtest.h>

#include "byte_builder.h"
#include "compiled_res.h"
#include "resource.h"
#include "resources/version_info.h"

namespace {

using resources::decodeVersionInfo;
using resources::VersionInfo;
using resources_test::accepted;
using resources_test::Bytes;

// Checks decodeVersionInfo from both sides: what it reads out of a good version block, and which
// blocks it must refuse. Good input comes from the resource compiled into the program, fetched
// here, and from small blocks that block() and versionWith() assemble byte by byte. Decoded
// results pass through accepted() before their fields are compared, while the refusal tests hand
// the decoder itself to shared helpers that call it on each input. The hand-made blocks nest from
// the inside out, because a parent can only be written once the bytes of its children exist.
std::span<const std::uint8_t> compiledVersion() {
    return resources_test::compiledResource(resources::ResourceType::Version,
                                            resources::kVersionInfoId);
}

TEST(VersionInfoTest, CompiledFixedPartIsVersionOneZeroZeroOneOfADebugApplication) {
    const VersionInfo info = accepted(decodeVersionInfo(compiledVersion()));
    // The fixed part is optional in the result, so the test must stop here if it is absent; the
    // lines below dereference it.
    ASSERT_TRUE(info.fixed);
    EXPECT_EQ(info.fixed->fileVersionMS, 0x00010000u);  // 1.0
    EXPECT_EQ(info.fixed->fileVersionLS, 0x00000001u);  // .0.1
    EXPECT_EQ(info.fixed->productVersionMS, 0x00010000u);
    EXPECT_EQ(info.fixed->productVersionLS, 0x00000001u);
    // The mask says which flag bits carry meaning; of those, only bit 0, the debug flag, is set.
    EXPECT_EQ(info.fixed->fileFlagsMask, 0x3Fu);
    EXPECT_EQ(info.fixed->fileFlags, 0x1u);
    EXPECT_EQ(info.fixed->fileOS, 0x4u);
    EXPECT_EQ(info.fixed->fileType, 0x1u);
    EXPECT_EQ(info.fixed->fileSubtype, 0u);
    EXPECT_EQ(info.fixed->fileDateMS, 0u);
    EXPECT_EQ(info.fixed->fileDateLS, 0u);
}

TEST(VersionInfoTest, CompiledStringsAndTranslationAreInOrder) {
    const VersionInfo info = accepted(decodeVersionInfo(compiledVersion()));
    ASSERT_EQ(info.stringTables.size(), 1u);
    // The key is the translation pair written as eight hex digits: language 0409, then code page
    // 04B0. The translation checked at the end of this test must name the same two numbers.
    EXPECT_EQ(info.stringTables[0].key, u"040904B0");

    const std::vector<std::pair<std::u16string, std::u16string>> expected = {
        {u"CompanyName", u""},
        {u"FileDescription", u"quorin MFC Application"},
        {u"FileVersion", u"1, 0, 0, 1"},
        {u"InternalName", u"quorin"},
        {u"LegalCopyright", {}},  // free text, checked below
        {u"LegalTrademarks", u""},
        {u"OriginalFilename", u"quorin.EXE"},
        {u"ProductName", u"quorin Application"},
        {u"ProductVersion", u"1, 0, 0, 1"},
    };
    const auto& strings = info.stringTables[0].strings;
    // Equal sizes are asserted first because the loop indexes both lists with the same i.
    ASSERT_EQ(strings.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(strings[i].key, expected[i].first) << "entry " << i;
        if (expected[i].first == u"LegalCopyright") {
            EXPECT_FALSE(strings[i].value.empty());
            EXPECT_EQ(strings[i].value.find_first_of(u"\r\n"), std::u16string::npos);
        } else {
            EXPECT_EQ(strings[i].value, expected[i].second) << "entry " << i;
        }
    }

    ASSERT_EQ(info.translations.size(), 1u);
    EXPECT_EQ(info.translations[0].language, 0x0409);
    EXPECT_EQ(info.translations[0].codePage, 0x04B0);
}

TEST(VersionInfoTest, RefusesEveryTruncationOfTheCompiledBlock) {
    resources_test::expectEveryPrefixRefused(compiledVersion(), "version block", decodeVersionInfo);
}

// A block: length, value length, type, key, padding, value, padding, children. Lengths are
// patched in once the children are known.
Bytes block(std::u16string_view key, std::uint16_t type, std::uint16_t valueLength,
            std::span<const std::uint8_t> value, const std::vector<Bytes>& children) {
    Bytes out;
    // The key is padded relative to this block's own start, which matches the whole only because
    // parents align each child before appending it. A text value counts its length in 16-bit units
    // with the NUL, so "v" is 2, while a binary value counts bytes.
    out.u16(0).u16(valueLength).u16(type).text(key).alignTo4().append(value);
    for (const Bytes& child : children) out.alignTo4().append(child);
    // The length covers header, value and children. Padding after a child is added by its parent,
    // so it is not part of the child's own length.
    out.patchU16(0, static_cast<std::uint32_t>(out.size()));
    return out;
}

Bytes textValue(std::u16string_view text) { return Bytes().text(text); }

// Every block here starts at a 4-byte boundary of the whole, as in a real version resource.
Bytes versionWith(std::span<const std::uint8_t> fixed, const std::vector<Bytes>& children) {
    // An empty span gives value length 0, which is how a block without a fixed part is made.
    return block(u"VS_VERSION_INFO", 0, static_cast<std::uint16_t>(fixed.size()), fixed, children);
}

TEST(VersionInfoTest, ReadsABlockWithoutFixedPartAndSkipsUnknownVars) {
    const Bytes value = textValue(u"v");
    const Bytes table = block(u"00000000", 1, 0, {}, {block(u"A", 1, 2, value, {})});
    const Bytes pair = Bytes().u16(0x0407).u16(0x04E4);
    // Both vars carry the same four bytes, so a decoder that ignored the key would report two
    // translations instead of one.
    const Bytes vars =
        block(u"VarFileInfo", 1, 0, {},
              {block(u"Other", 0, 4, pair, {}), block(u"Translation", 0, 4, pair, {})});
    const Bytes version = versionWith({}, {block(u"StringFileInfo", 1, 0, {}, {table}), vars});

    const VersionInfo info = accepted(decodeVersionInfo(version));
    EXPECT_FALSE(info.fixed);
    ASSERT_EQ(info.stringTables.size(), 1u);
    ASSERT_EQ(info.stringTables[0].strings.size(), 1u);
    EXPECT_EQ(info.stringTables[0].strings[0].value, u"v");
    ASSERT_EQ(info.translations.size(), 1u);
    EXPECT_EQ(info.translations[0].language, 0x0407);
}

TEST(VersionInfoTest, RefusesMalformedBlocks) {
    const Bytes empty;
    Bytes badSignature;
    // Thirteen zero words make 52 bytes, the full size of a fixed part, so the size is right and
    // the signature is what gets refused.
    for (int i = 0; i < 13; ++i) badSignature.u32(0);

    // The child's length says 200 bytes, more than its parent holds.
    Bytes childTooLong = versionWith({}, {block(u"StringFileInfo", 1, 0, {}, {})});
    const std::size_t child = 40;  // 6 + "VS_VERSION_INFO" and NUL (32) + padding (2)
    // Only the child's length field changes; the root still gives its true length of 76 bytes, of
    // which 36 belong to the child.
    childTooLong.patchU16(child, 200);

    // A text value of 50 units in a block of a few bytes.
    const Bytes shortValue = textValue(u"v");
    // The declared 50 units are 100 bytes, the number the expected message names, while the value
    // really holds 4.
    const Bytes valueTooLong = versionWith(
        {}, {block(u"StringFileInfo", 1, 0, {},
                   {block(u"00000000", 1, 0, {}, {block(u"A", 1, 50, shortValue, {})})})});

    const Bytes oddTranslation = versionWith(
        {}, {block(u"VarFileInfo", 1, 0, {}, {block(u"Translation", 0, 2, Bytes().u16(9), {})})});

    const resources_test::RefusalCase cases[] = {
        {"wrong root key", block(u"VS_VERSION", 0, 0, {}, {}), "root key"},
        {"fixed part of 8 bytes", versionWith(Bytes().u32(0xFEEF04BD).u32(0), {}),
         "fixed part of 8 bytes"},
        {"fixed part without signature", versionWith(badSignature, {}), "signature"},
        {"child longer than its parent", childTooLong, "block length 200"},
        {"value longer than its block", valueTooLong, "needs 100 more bytes"},
        {"translation of half a pair", oddTranslation, "translation value of 2 bytes"},
        {"unknown root child", versionWith({}, {block(u"Other", 1, 0, {}, {})}), "unknown block"},
    };
    resources_test::expectEachRefused(cases, decodeVersionInfo);
}

}  // namespace
