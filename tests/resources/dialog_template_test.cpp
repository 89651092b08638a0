// SPDX-License-Identifier: MIT
// Dialog templates: both of quorin's compiled templates field by field and control by control,
// the rules of either form on hand-made templates, and refusal of truncated or malformed data.
#include <gtest/gtest.h>

#include "byte_builder.h"
#include "compiled_res.h"
#include "resource.h"
#include "resources/dialog_template.h"

namespace {

using resources::decodeDialogTemplate;
using resources::DialogTemplate;
using resources::kButtonClassAtom;
using resources::kStaticClassAtom;
using resources::NameOrOrdinal;
using resources::ResourceType;
using resources_test::accepted;
using resources_test::Bytes;
using resources_test::compiledResource;

struct ExpectedHeader {
    bool extended;
    std::uint32_t exStyle;
    std::uint32_t style;
    std::int16_t cx, cy;
    std::u16string_view title;
};

struct ExpectedControl {
    std::uint16_t classAtom;
    std::int32_t id;
    NameOrOrdinal title;
    std::int16_t x, y, cx, cy;
    std::uint32_t style;
};

NameOrOrdinal text(std::u16string value) { return {std::nullopt, std::move(value)}; }

DialogTemplate compiledTemplate(std::uint16_t id) {
    return accepted(decodeDialogTemplate(compiledResource(ResourceType::Dialog, id)));
}

// Both compiled templates sit at 0, 0, name no menu or class and use 8-point MS Sans Serif.
void expectHeader(const DialogTemplate& dialog, const ExpectedHeader& want) {
    EXPECT_EQ(dialog.extended, want.extended);
    EXPECT_EQ(dialog.helpId, 0u);
    EXPECT_EQ(dialog.exStyle, want.exStyle);
    EXPECT_EQ(dialog.style, want.style) << std::hex << dialog.style;
    EXPECT_EQ(dialog.x, 0);
    EXPECT_EQ(dialog.y, 0);
    EXPECT_EQ(dialog.cx, want.cx);
    EXPECT_EQ(dialog.cy, want.cy);
    EXPECT_TRUE(dialog.menu.isNone());
    EXPECT_TRUE(dialog.windowClass.isNone());
    EXPECT_EQ(dialog.title, want.title);
    ASSERT_TRUE(dialog.font);
    EXPECT_EQ(dialog.font->pointSize, 8);
    EXPECT_EQ(dialog.font->typeface, u"MS Sans Serif");
}

void expectControls(const DialogTemplate& dialog, const std::vector<ExpectedControl>& expected) {
    ASSERT_EQ(dialog.items.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const resources::DialogItem& item = dialog.items[i];
        const ExpectedControl& want = expected[i];
        SCOPED_TRACE("control " + std::to_string(i + 1));
        EXPECT_EQ(item.windowClass, (NameOrOrdinal{want.classAtom, {}}));
        EXPECT_EQ(item.id, want.id);
        EXPECT_EQ(item.title, want.title);
        EXPECT_EQ(item.x, want.x);
        EXPECT_EQ(item.y, want.y);
        EXPECT_EQ(item.cx, want.cx);
        EXPECT_EQ(item.cy, want.cy);
        EXPECT_EQ(item.style, want.style) << std::hex << item.style;
        EXPECT_EQ(item.exStyle, 0u);
        EXPECT_EQ(item.helpId, 0u);
        EXPECT_TRUE(item.creationData.empty());
    }
}

TEST(DialogTemplateTest, MonitorTemplateIsExtendedWithItsEightControls) {
    const DialogTemplate dialog = compiledTemplate(IDD_MONITOR);
    ASSERT_NO_FATAL_FAILURE(
        expectHeader(dialog, {true, 0x00040000u, 0x90C800C0u, 131, 86, u"quorin"}));
    EXPECT_EQ(dialog.font->weight, 0);
    EXPECT_FALSE(dialog.font->italic);
    EXPECT_EQ(dialog.font->charset, 1);

    // The two labels have no id (-1, stored 0xFFFFFFFF): the monitor reaches them by their place.
    const std::uint16_t b = kButtonClassAtom, s = kStaticClassAtom;
    expectControls(dialog, {
                               {b, 1, text(u"Close"), 74, 7, 50, 14, 0x50010001},
                               {b, 1000, text(u"Pin 10"), 7, 7, 41, 8, 0x50010003},
                               {b, 1001, text(u"Pin 11"), 7, 17, 41, 8, 0x50010003},
                               {b, 1002, text(u"Pin 12"), 7, 27, 41, 8, 0x50010003},
                               {b, 1003, text(u"Pin 13"), 7, 37, 41, 8, 0x50010003},
                               {b, 1004, text(u"Pin 15"), 7, 47, 41, 8, 0x50010003},
                               {s, -1, text(u"LPT1"), 48, 60, 35, 8, 0x50020001},
                               {s, -1, text(u"Status Port: 0x379"), 33, 72, 64, 8, 0x50020000},
                           });
}

TEST(DialogTemplateTest, AboutTemplateIsClassicWithItsFourControls) {
    const DialogTemplate dialog = compiledTemplate(IDD_ABOUT);
    ASSERT_NO_FATAL_FAILURE(
        expectHeader(dialog, {false, 0u, 0x80C800C0u, 235, 55, u"About quorin"}));

    // The notice line's text is free, but it must be one line without a mnemonic marker.
    ASSERT_EQ(dialog.items.size(), 4u);
    const std::u16string notice = dialog.items[2].title.name;
    EXPECT_FALSE(notice.empty());
    EXPECT_EQ(notice.find_first_of(u"&\r\n"), std::u16string::npos) << "notice line";

    const std::uint16_t b = kButtonClassAtom, s = kStaticClassAtom;
    expectControls(dialog, {
                               {s, -1, NameOrOrdinal{IDI_APP, {}}, 11, 17, 20, 20, 0x50000003},
                               {s, -1, text(u"quorin Version 1.0"), 40, 10, 119, 8, 0x50020080},
                               {s, -1, text(notice), 40, 25, 119, 8, 0x50020000},
                               {b, 1, text(u"OK"), 178, 7, 50, 14, 0x50030001},
                           });
}

// A classic header without font: style, exStyle, count, geometry, menu, class, title.
Bytes classicHeader(std::uint16_t count, std::u16string_view title) {
    Bytes out;
    out.u32(0x80C80000).u32(0).u16(count).u16(1).u16(2).u16(30).u16(40);
    out.u16(0).u16(0).text(title);
    return out;
}

// An extended header without font.
Bytes extendedHeader(std::uint16_t count) {
    Bytes out;
    out.u16(1).u16(0xFFFF).u32(0).u32(0).u32(0x80C80000).u16(count);
    out.u16(1).u16(2).u16(30).u16(40).u16(0).u16(0).text(u"x");
    return out;
}

TEST(DialogTemplateTest, ExtendedIdsAreThirtyTwoBitsAndClassicOnesSignExtend) {
    Bytes extended = extendedHeader(2);
    for (const std::uint32_t id : {0x0000FFFFu, 0xFFFFFFFFu}) {
        extended.alignTo4().u32(0).u32(0).u32(0x50000000).u16(0).u16(0).u16(10).u16(10).u32(id);
        extended.u16(0xFFFF).u16(kStaticClassAtom).text(u"").u16(0);
    }
    const DialogTemplate fromExtended = accepted(decodeDialogTemplate(extended));
    ASSERT_EQ(fromExtended.items.size(), 2u);
    EXPECT_EQ(fromExtended.items[0].id, 0xFFFF);
    EXPECT_EQ(fromExtended.items[1].id, -1);

    Bytes classic = classicHeader(1, u"x");
    classic.alignTo4().u32(0x50000000).u32(0).u16(0).u16(0).u16(10).u16(10).u16(0xFFFF);
    classic.u16(0xFFFF).u16(kStaticClassAtom).text(u"").u16(0);
    const DialogTemplate fromClassic = accepted(decodeDialogTemplate(classic));
    ASSERT_EQ(fromClassic.items.size(), 1u);
    EXPECT_EQ(fromClassic.items[0].id, -1);
}

TEST(DialogTemplateTest, ReadsNamedClassesOrdinalTitlesAndCreationDataInBothForms) {
    // Odd-length strings put the next item off a 4-byte boundary, so alignment is exercised.
    Bytes extended = extendedHeader(2);
    extended.alignTo4().u32(7).u32(0x200).u32(0x50000000).u16(1).u16(2).u16(3).u16(4).u32(5);
    extended.text(u"MyClass").u16(0xFFFF).u16(128).u16(3).u8(0xA).u8(0xB).u8(0xC);
    extended.alignTo4().u32(0).u32(0).u32(0x50000000).u16(0).u16(0).u16(1).u16(1).u32(6);
    extended.u16(0xFFFF).u16(kButtonClassAtom).text(u"Go").u16(0);
    const DialogTemplate fromExtended = accepted(decodeDialogTemplate(extended));
    ASSERT_EQ(fromExtended.items.size(), 2u);
    const resources::DialogItem& first = fromExtended.items[0];
    EXPECT_EQ(first.helpId, 7u);
    EXPECT_EQ(first.exStyle, 0x200u);
    EXPECT_EQ(first.windowClass, text(u"MyClass"));
    EXPECT_EQ(first.title, (NameOrOrdinal{128, {}}));
    EXPECT_EQ(first.creationData, (std::vector<std::uint8_t>{0xA, 0xB, 0xC}));
    EXPECT_EQ(fromExtended.items[1].id, 6);
    EXPECT_EQ(fromExtended.items[1].title, text(u"Go"));

    // The classic form's size word counts itself: 4 means two bytes of data.
    Bytes classic = classicHeader(2, u"abc");
    classic.alignTo4().u32(0x50000000).u32(0).u16(0).u16(0).u16(1).u16(1).u16(9);
    classic.text(u"Edit").text(u"t").u16(4).u8(0x11).u8(0x22);
    classic.alignTo4().u32(0x50000000).u32(0).u16(0).u16(0).u16(1).u16(1).u16(10);
    classic.u16(0xFFFF).u16(kStaticClassAtom).text(u"").u16(0);
    const DialogTemplate fromClassic = accepted(decodeDialogTemplate(classic));
    EXPECT_EQ(fromClassic.title, u"abc");
    EXPECT_EQ(fromClassic.x, 1);
    EXPECT_EQ(fromClassic.cy, 40);
    EXPECT_FALSE(fromClassic.font) << "no DS_SETFONT, no font";
    ASSERT_EQ(fromClassic.items.size(), 2u);
    EXPECT_EQ(fromClassic.items[0].windowClass, text(u"Edit"));
    EXPECT_EQ(fromClassic.items[0].creationData, (std::vector<std::uint8_t>{0x11, 0x22}));
    EXPECT_EQ(fromClassic.items[1].id, 10);
}

TEST(DialogTemplateTest, RefusesEveryTruncationOfTheCompiledTemplates) {
    for (const std::uint16_t id : {std::uint16_t{IDD_MONITOR}, std::uint16_t{IDD_ABOUT}}) {
        SCOPED_TRACE("template " + std::to_string(id));
        resources_test::expectEveryPrefixRefused(compiledResource(ResourceType::Dialog, id),
                                                 "dialog template", decodeDialogTemplate);
    }
}

TEST(DialogTemplateTest, RefusesMalformedTemplates) {
    Bytes badVersion = extendedHeader(0);
    badVersion.patchU16(0, 2);

    Bytes missingItem = classicHeader(2, u"x");  // two announced, one present
    missingItem.alignTo4().u32(0x50000000).u32(0).u16(0).u16(0).u16(1).u16(1).u16(1);
    missingItem.u16(0xFFFF).u16(kStaticClassAtom).text(u"").u16(0);

    Bytes badCreationSize = classicHeader(1, u"x");  // a size word of 1 cannot count itself
    badCreationSize.alignTo4().u32(0x50000000).u32(0).u16(0).u16(0).u16(1).u16(1).u16(1);
    badCreationSize.u16(0xFFFF).u16(kStaticClassAtom).text(u"").u16(1);

    Bytes unterminatedTitle;
    unterminatedTitle.u32(0x80C80000).u32(0).u16(0).u16(0).u16(0).u16(1).u16(1).u16(0).u16(0);
    unterminatedTitle.u16('a').u16('b');

    const resources_test::RefusalCase cases[] = {
        {"extended version 2", badVersion, "version 2"},
        {"a control short", missingItem, "2 controls announced, 1 present"},
        {"classic creation size 1", badCreationSize, "creation data size 1"},
        {"title without NUL", unterminatedTitle, "truncated"},
    };
    resources_test::expectEachRefused(cases, decodeDialogTemplate);
}

}  // namespace
