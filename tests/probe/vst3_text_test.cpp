// Texts out of a VST3 plug-in's records: read within their arrays, UTF-8 or
// else byte for byte, never absent.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "probe/vst3/vst3_text.h"

namespace {

std::wstring Wide(const CWideString& text) { return std::wstring(text.Text() ? text.Text() : L"", text.GetLength()); }

// An array followed by bytes that must never be read into the text.
struct SBytesThenMore {
    char text[8];
    char after[8];
};

struct SUnitsThenMore {
    char16_t text[4];
    char16_t after[4];
};

TEST(Vst3PluginText, EightBitTextsAsUtf8OrByteForByte) {
    const struct {
        const char* bytes;
        const wchar_t* text;
    } cases[] = {
        {"Plain", L"Plain"},
        {"Caf\xC3\xA9 \xE2\x99\xAA", L"Caf\x00E9 \x266A"},  // UTF-8
        {"\xF0\x9F\x8E\xB9", L"\xD83C\xDFB9"},              // beyond the first plane: a surrogate pair
        {"Caf\xE9", L"Caf\x00E9"},                          // not UTF-8: ISO-8859-1
        {"\xC3", L"\x00C3"},                                // a sequence cut short
        {"", L""},
    };
    for (const auto& c : cases) {
        char record[64] = {};
        std::strcpy(record, c.bytes);
        const CWideString text = ReadPluginText(record);
        EXPECT_FALSE(text.IsAbsent()) << c.bytes;
        EXPECT_EQ(std::wstring(c.text), Wide(text)) << c.bytes;
    }
}

TEST(Vst3PluginText, AFullArrayIsReadToItsEndOnly) {
    SBytesThenMore bytes;
    std::memset(bytes.text, 'A', sizeof(bytes.text));
    std::memset(bytes.after, 'B', sizeof(bytes.after));
    EXPECT_EQ(L"AAAAAAAA", Wide(ReadPluginText(bytes.text)));

    SUnitsThenMore units;
    for (char16_t& unit : units.text) unit = u'\x266A';
    for (char16_t& unit : units.after) unit = u'B';
    EXPECT_EQ(L"\x266A\x266A\x266A\x266A", Wide(ReadPluginText(units.text)));
}

TEST(Vst3PluginText, UnicodeTextsUnitForUnitToTheFirstTerminator) {
    char16_t units[16] = u"\x00DCn\x00EF" u"code";
    units[8] = u'X';  // behind the terminator: not part of the text
    EXPECT_EQ(L"\x00DCn\x00EF" L"code", Wide(ReadPluginText(units)));
    char16_t empty[4] = {};
    const CWideString text = ReadPluginText(empty);
    EXPECT_FALSE(text.IsAbsent());
    EXPECT_TRUE(text.IsEmpty());
}

}  // namespace
