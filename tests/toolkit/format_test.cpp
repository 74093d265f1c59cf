/*
 * Checks the server's formatter against expected texts. The tests cover every conversion, pointer
 * width, a single allocation, truncation into a fixed buffer and exhausted memory. Str turns an
 * absent result into "<absent>", so an absent text never compares equal to an empty one or to
 * "(null)".
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/toolkit/failing_heap.h"
#include "toolkit/format.h"

namespace {

std::wstring Str(const CWideString& text) { return text.Text() ? std::wstring(text.Text()) : L"<absent>"; }

TEST(Format, TheServersConversions) {
    const CWideString absent;
    // Each byte becomes the code unit of the same value, so these two bytes print as two units
    // rather than one combined character.
    const char latin[] = {'\xC3', '\xA9', 0};
    // 0x123456789ull keeps only its low 32 bits under %X. 4294967295u is a 32-bit argument, so it
    // prints as -1, while 4294967295ll prints whole. 18446744073709551615ull is read as a signed
    // 64-bit value, giving -1. An unknown conversion such as %q is copied unchanged and takes no
    // argument.
    const struct {
        CWideString actual;
        const wchar_t* expected;
    } cases[] = {
        {Format(L"%.8X", 0xABC), L"00000ABC"},
        {Format(L"%.8X", -1), L"FFFFFFFF"},
        {Format(L"%.8X", 0x80000000u), L"80000000"},
        {Format(L"%.8X", 0x123456789ull), L"23456789"},
        {Format(L"\\u%.4x", 0xE9), L"\\u00e9"},
        {Format(L"%.4x", 0xD83D), L"d83d"},
        {Format(L"%i", -1), L"-1"},
        {Format(L"%i", 0), L"0"},
        {Format(L"%i", -2147483647 - 1), L"-2147483648"},
        {Format(L"%i", 4294967295u), L"-1"},
        {Format(L"%i", 4294967295ll), L"4294967295"},
        {Format(L"%i", -9223372036854775807ll - 1), L"-9223372036854775808"},
        {Format(L"%i", 18446744073709551615ull), L"-1"},
        {Format(L"%.4i-%.2i", 999, 7), L"0999-07"},
        {Format(L"%s", absent), L"(null)"},
        {Format(L"%S", static_cast<const char*>(nullptr)), L"(null)"},
        {Format(L"[%s|%S]", L"wide", "bytes"), L"[wide|bytes]"},
        {Format(L"%S", latin), L"\u00C3\u00A9"},
        {Format(L"100%% done"), L"100% done"},
        {Format(L"literal %q stays"), L"literal %q stays"},
        {Format(L"%i.%i.%i.%i", 1, 2, 3, 4), L"1.2.3.4"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.expected, Str(c.actual));
}

TEST(Format, PointerPrintsEveryDigitWithoutPrefix) {
    // The pointer is zero-filled to two digits per byte, in upper case and with no prefix.
    const CWideString text = Format(L"%p", reinterpret_cast<const void*>(0x1A4));
    if (sizeof(void*) == 8)
        EXPECT_EQ(L"00000000000001A4", Str(text));
    else
        EXPECT_EQ(L"000001A4", Str(text));
}

// "abc-42" is 6 units, so the single reservation taken from the measuring pass is 7 with its
// terminator.
TEST(Format, MeasuresThenAllocatesOnceAndLeavesLengthUncounted) {
    CHeapSpy spy;
    const CWideString text = Format(L"%s-%i", L"abc", 42);
    ASSERT_EQ(1u, spy.allocations.size());
    EXPECT_EQ(-1, text.StoredLength());
    EXPECT_EQ(6, text.GetLength());
    EXPECT_EQ(7, text.Capacity());
}

// "<abcdefghij>" needs 12 units. A capacity of 6 writes five of them and the terminator at index
// 5, and buffer[6] keeping its '#' shows nothing was written beyond the capacity.
TEST(Format, BoundedFormattingReportsTheFullLengthAndNeverOverruns) {
    wchar_t buffer[8];
    for (wchar_t& unit : buffer) unit = L'#';
    const SFormatArg args[] = {SFormatArg(L"abcdefghij")};
    EXPECT_EQ(12, FormatInto(buffer, 6, L"<%s>", args, 1));
    EXPECT_EQ(L"<abcd", std::wstring(buffer));
    EXPECT_EQ(L'#', buffer[6]);
}

// With the spy built with 0, the reservation is expected to fail, and FormatArgs then returns a
// default, absent CWideString.
TEST(Format, ExhaustedMemoryGivesTheAbsentText) {
    CHeapSpy spy(0);
    EXPECT_TRUE(Format(L"%i", 5).IsAbsent());
}

}  // namespace
