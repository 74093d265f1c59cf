// Class ids as moduleinfo.json and Windows hosts write them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "probe/vst3/class_id.h"

namespace {

// The bytes as they lie in memory on Windows, next to their text.
struct SKnownId {
    const char* text;
    unsigned char bytes[16];
};

const SKnownId kKnownIds[] = {
    // FUnknown, which is IUnknown
    {"0000000000000000C000000000000046",
     {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}},
    // IComponent
    {"E831FF31F2D54301928EBBEE25697802",
     {0x31, 0xFF, 0x31, 0xE8, 0xD5, 0xF2, 0x01, 0x43, 0x92, 0x8E, 0xBB, 0xEE, 0x25, 0x69, 0x78, 0x02}},
    // every byte different, so a swapped pair shows
    {"0F1E2D3C4B5A69788796A5B4C3D2E1F0",
     {0x3C, 0x2D, 0x1E, 0x0F, 0x5A, 0x4B, 0x78, 0x69, 0x87, 0x96, 0xA5, 0xB4, 0xC3, 0xD2, 0xE1, 0xF0}},
};

TEST(Vst3ClassId, KnownIdsBothWays) {
    for (const SKnownId& known : kKnownIds) {
        SCOPED_TRACE(known.text);
        vst3::TUID id;
        std::memcpy(id, known.bytes, sizeof(id));
        char text[kClassIdTextLength + 1];
        FormatClassId(id, text);
        EXPECT_STREQ(known.text, text);

        vst3::TUID parsed = {};
        ASSERT_TRUE(ParseClassId(known.text, parsed));
        EXPECT_EQ(0, std::memcmp(known.bytes, parsed, sizeof(parsed)));
    }
}

TEST(Vst3ClassId, DeclaredWordsGiveTheirOwnDigits) {
    char text[kClassIdTextLength + 1];
    FormatClassId(vst3::kIComponentIid.bytes, text);
    EXPECT_STREQ("E831FF31F2D54301928EBBEE25697802", text);
    FormatClassId(vst3::kIPluginFactoryIid.bytes, text);
    EXPECT_STREQ("7A4D811C52114A1FAED9D2EE0B43BF9F", text);
}

TEST(Vst3ClassId, LowerCaseDigitsAreRead) {
    vst3::TUID id = {};
    ASSERT_TRUE(ParseClassId("e831ff31f2d54301928ebbee25697802", id));
    EXPECT_TRUE(vst3::IsTuid(id, vst3::kIComponentIid));
}

TEST(Vst3ClassId, AnythingButThirtyTwoDigitsIsRefusedAndLeavesTheIdAlone) {
    const char* const malformed[] = {
        "",
        "E831FF31F2D54301928EBBEE2569780",      // 31 digits
        "E831FF31F2D54301928EBBEE256978021",    // 33 digits
        "E831FF31F2D54301928EBBEE2569780G",     // not a digit
        "E831FF31 F2D54301928EBBEE2569780",     // a space
        "0xE831FF31F2D54301928EBBEE256978",     // a prefix
        "+831FF31F2D54301928EBBEE25697802",     // a sign
        "E831FF31-F2D5-4301-928E-BBEE25697802",  // the dashed GUID form
        "{E831FF31-F2D5-4301-928E-BBEE25697802}",
    };
    for (const char* text : malformed) {
        SCOPED_TRACE(text);
        vst3::TUID id;
        std::memset(id, 0x5A, sizeof(id));
        EXPECT_FALSE(ParseClassId(text, id));
        for (char byte : id) EXPECT_EQ(0x5A, byte);
    }
    vst3::TUID id = {};
    EXPECT_FALSE(ParseClassId(nullptr, id));
    EXPECT_FALSE(ParseClassId(nullptr, kClassIdTextLength, id));
}

TEST(Vst3ClassId, LengthBoundsTheDigitsRead) {
    // 32 digits followed by more: only the counted part is looked at
    const std::string text = "E831FF31F2D54301928EBBEE25697802trailing";
    vst3::TUID id = {};
    EXPECT_TRUE(ParseClassId(text.c_str(), kClassIdTextLength, id));
    EXPECT_TRUE(vst3::IsTuid(id, vst3::kIComponentIid));
    EXPECT_FALSE(ParseClassId(text.c_str(), text.size(), id));
    // a terminator inside the counted part is not a digit
    EXPECT_FALSE(ParseClassId("E831FF31F2D54301\0" "28EBBEE25697802", kClassIdTextLength, id));
}

}  // namespace
