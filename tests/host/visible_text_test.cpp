// What a person reads of a plug-in's text: characters that would act on a
// terminal or reorder a line are shown as escapes; everything else stays.
#include <gtest/gtest.h>

#include "host/files_and_texts/visible_text.h"

namespace heliodrum_test {
namespace {

using heliodrum::VisibleControls;

TEST(VisibleControls, ShowsWhatWouldActAndKeepsTheRest) {
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"\x1b]0;owned\x07", "\\x1b]0;owned\\x07"},       // a title change
        {"Red\r\x1b[KFake ok\b\b", "Red\\x0d\\x1b[KFake ok\\x08\\x08"},  // overwrites the line
        {"a\tb\nc", "a\tb\\x0ac"},                        // a tab stays, a line feed would start a line
        {"del\x7f", "del\\x7f"},
        {"C1 \xc2\x85 \xc2\x9b", "C1 \\x85 \\x9b"},       // NEL and CSI as UTF-8
        {"Safe \xe2\x80\xaegnp.exe", "Safe \\u202egnp.exe"},  // right-to-left override
        {"\xe2\x81\xa6x\xe2\x81\xa9", "\\u2066x\\u2069"},  // isolates
        {"\xe2\x80\x8f", "\xe2\x80\x8f"},                 // a right-to-left mark only marks
        {"caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x8e\xb9", "caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x8e\xb9"},
        {"C:\\Plug-ins\\x1b.dll", "C:\\Plug-ins\\x1b.dll"},  // backslashes are a path's
        {"bad \xff \xc0\xaf \xed\xa0\x80 end\xe2\x80", "bad \\xff \\xc0\\xaf \\xed\\xa0\\x80 end\\xe2\\x80"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.shown, VisibleControls(c.text)) << c.text;
}

TEST(VisibleControls, APageKeepsLineFeedsAsLines) {
    EXPECT_EQ("line one\nline \\x1b two", VisibleControls("line one\nline \x1b two", true));
}

}  // namespace
}  // namespace heliodrum_test
