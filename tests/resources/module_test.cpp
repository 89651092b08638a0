// SPDX-License-Identifier: MIT
// The .res walk: the compiled quorin.res holds exactly the program's resources, and malformed or
// truncated files are refused.
#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "byte_builder.h"
#include "compiled_res.h"
#include "resource.h"
#include "resources/icon_group.h"
#include "resources/version_info.h"

namespace {

using resources::Module;
using resources::ResourceType;
using resources_test::accepted;
using resources_test::appendResEntry;
using resources_test::Bytes;
using resources_test::compiledRes;
using resources_test::compiledResBytes;
using resources_test::resFileStart;

TEST(ModuleTest, CompiledFileHoldsExactlyTheProgramsResourcesInEnglishUS) {
    using Key = std::tuple<std::uint16_t, std::uint16_t, std::uint16_t>;  // type, id, language
    std::multiset<Key> found;
    for (const resources::ResourceEntry& entry : compiledRes().entries()) {
        ASSERT_TRUE(entry.type.ordinal && entry.name.ordinal) << "an entry named by a string";
        found.insert({*entry.type.ordinal, *entry.name.ordinal, entry.language});
    }

    constexpr std::uint16_t kUs = 1033;
    std::multiset<Key> expected{
        {14, IDI_APP, kUs},   // icon group
        {5, IDD_ABOUT, kUs},  // dialog templates
        {5, IDD_MONITOR, kUs},
        {6, IDS_ABOUT_MENU / 16 + 1, kUs},     // the string block that holds string 101
        {16, resources::kVersionInfoId, kUs},  // version block
    };
    // The images are numbered by the resource compiler; they must be the ones the group names.
    const auto group = compiledRes().find(ResourceType::GroupIcon, IDI_APP);
    ASSERT_TRUE(group);
    for (const resources::IconGroupEntry& image : accepted(resources::decodeIconGroup(*group))) {
        expected.insert({3, image.iconId, kUs});
    }
    EXPECT_EQ(found, expected);
}

TEST(ModuleTest, EmbeddedModuleHoldsTheCompiledFile) {
    const auto& embedded = resources::programModule().entries();
    const auto& compiled = compiledRes().entries();
    ASSERT_EQ(embedded.size(), compiled.size());
    for (std::size_t i = 0; i < compiled.size(); ++i) {
        EXPECT_EQ(embedded[i].type, compiled[i].type) << "entry " << i;
        EXPECT_EQ(embedded[i].name, compiled[i].name) << "entry " << i;
        EXPECT_EQ(embedded[i].language, compiled[i].language) << "entry " << i;
        EXPECT_TRUE(std::equal(embedded[i].data.begin(), embedded[i].data.end(),
                               compiled[i].data.begin(), compiled[i].data.end()))
            << "entry " << i;
    }
}

TEST(ModuleTest, FindMatchesTypeIdAndLanguage) {
    const Module& module = compiledRes();
    EXPECT_TRUE(module.find(ResourceType::Dialog, IDD_MONITOR));
    EXPECT_FALSE(module.find(ResourceType::Dialog, IDD_MONITOR, 1031)) << "German";
    EXPECT_FALSE(module.find(ResourceType::String, IDD_MONITOR)) << "a dialog's id, other type";
    EXPECT_FALSE(module.find(ResourceType::Dialog, IDS_ABOUT_MENU)) << "no dialog 101";
}

TEST(ModuleTest, WalksEntriesNamedByStringsButFindsOnlyOrdinals) {
    Bytes file = resFileStart();
    const Bytes first = Bytes().u8(1).u8(2).u8(3);  // odd size: the next entry starts padded
    const Bytes second = Bytes().u8(9);
    appendResEntry(file, 5, u"AB", 0, 1033, first);  // a 6-byte name: the header is padded
    appendResEntry(file, 5, {}, 7, 1033, second);

    const Module module = accepted(Module::open(file));
    ASSERT_EQ(module.entries().size(), 2u);
    EXPECT_EQ(module.entries()[0].name.name, u"AB");
    EXPECT_EQ(module.entries()[0].data.size(), 3u);
    const auto found = module.find(ResourceType::Dialog, 7);
    ASSERT_TRUE(found);
    EXPECT_EQ(std::vector<std::uint8_t>(found->begin(), found->end()), second.bytes());
    EXPECT_FALSE(module.find(ResourceType::Dialog, 0));
}

TEST(ModuleTest, RefusesAFileCutInsideAnyEntry) {
    const std::vector<std::uint8_t>& file = compiledResBytes();
    std::vector<std::size_t> cuts{0, 10, 31};  // inside the leading empty entry
    for (const resources::ResourceEntry& entry : compiledRes().entries()) {
        const auto dataStart = static_cast<std::size_t>(entry.data.data() - file.data());
        cuts.push_back(dataStart - 1);                      // in the header
        cuts.push_back(dataStart + entry.data.size() / 2);  // in the data
        cuts.push_back(dataStart + entry.data.size() - 1);  // one byte short
    }
    resources_test::expectPrefixesRefused(file, cuts, ".res file", Module::open);
}

TEST(ModuleTest, RefusesMalformedFiles) {
    const Bytes data = Bytes().u32(0x12345678);
    Bytes noEmptyEntry;
    appendResEntry(noEmptyEntry, 5, {}, 1, 1033, data);

    Bytes dataPastTheEnd = resFileStart();
    appendResEntry(dataPastTheEnd, 5, {}, 1, 1033, data);
    dataPastTheEnd.patchU16(32, 0x0100);  // data size 256 of 4

    Bytes headerTooSmall = resFileStart();
    appendResEntry(headerTooSmall, 5, {}, 1, 1033, data);
    headerTooSmall.patchU16(36, 16);  // header size 16 of 32

    const Bytes empty;
    const resources_test::RefusalCase cases[] = {
        {"empty file", empty, "empty"},
        {"no leading empty entry", noEmptyEntry, "does not open with the empty entry"},
        {"data past the end", dataPastTheEnd, "needs 256 more bytes"},
        {"header size too small", headerTooSmall, "header size 16"},
    };
    resources_test::expectEachRefused(cases, Module::open);
}

}  // namespace
