// SPDX-License-Identifier: MIT
// String tables: string 101 of quorin.res, the block arithmetic of the lookup, and refusal of
// truncated blocks.
#include <gtest/gtest.h>

#include "byte_builder.h"
#include "compiled_res.h"
#include "resource.h"
#include "resources/string_table.h"

namespace {

using resources::decodeStringBlock;
using resources::loadString;
using resources_test::accepted;
using resources_test::Bytes;
using resources_test::compiledRes;

TEST(StringTableTest, CompiledStringTableHoldsOnlyTheAboutMenuText) {
    EXPECT_EQ(accepted(loadString(compiledRes(), IDS_ABOUT_MENU)), u"&About quorin...");
    // The rest of the block (96..111) is present but empty; other blocks do not exist.
    for (std::uint16_t id = 96; id < 112; ++id) {
        if (id != IDS_ABOUT_MENU) {
            EXPECT_EQ(accepted(loadString(compiledRes(), id)), u"") << id;
        }
    }
    for (const int id : {0, 95, 112, 0xFFFF}) {
        EXPECT_EQ(accepted(loadString(compiledRes(), static_cast<std::uint16_t>(id))), std::nullopt)
            << id;
    }
    EXPECT_EQ(accepted(loadString(compiledRes(), IDS_ABOUT_MENU, 1031)), std::nullopt) << "German";
}

TEST(StringTableTest, IndexesStringsWithinTheirBlock) {
    Bytes block;
    for (int i = 0; i < 16; ++i) {
        if (i == 0 || i == 15) {
            block.u16(2).u16('A' + i).u16(0x00E9);  // "Aé", "Pé"
        } else {
            block.u16(0);
        }
    }
    const resources::StringBlock strings = accepted(decodeStringBlock(block));
    EXPECT_EQ(strings[0], u"A\u00E9");
    EXPECT_EQ(strings[15], u"P\u00E9");
    EXPECT_EQ(strings[1], u"");
}

TEST(StringTableTest, RefusesEveryTruncationOfTheCompiledBlock) {
    resources_test::expectEveryPrefixRefused(
        resources_test::compiledResource(resources::ResourceType::String, IDS_ABOUT_MENU / 16 + 1),
        "string table block", decodeStringBlock);
}

}  // namespace
