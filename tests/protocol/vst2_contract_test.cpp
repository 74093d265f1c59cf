// What the server's VST 2 report writer sends, the host's answer parser must
// read back as the same record, for every shape an answer takes. The records come
// from the server's own scan where a test plug-in gives that shape.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "host/answers/plugin_report.h"
#include "server/format_scan.h"
#include "server/module_cache.h"
#include "server/request_line.h"
#include "server/vst2_report.h"
#include "server/vst2_scan.h"
#include "tests/protocol/contract_text.h"
#include "tests/support/pipe_capture.h"
#include "tests/support/test_files.h"
#include "toolkit/text_conversion.h"

namespace {

heliodrum::SVst2Answer RoundTrip(bool scanned, const CPluginInfo& info) {
    CPipeCapture pipe;
    WriteAnswer(scanned, info, &WriteReport);
    return heliodrum::ParseVst2Answer(Lines(pipe.Take()));
}

void ExpectSameRecord(bool scanned, const CPluginInfo& info) {
    const heliodrum::SVst2Answer answer = RoundTrip(scanned, info);
    ASSERT_TRUE(answer.readable) << answer.problem;
    const heliodrum::SPluginReport& report = answer.report;
    EXPECT_EQ(static_cast<uint32_t>(info.id), report.id);
    EXPECT_EQ(Utf8(info.name), report.name);
    EXPECT_EQ(Utf8(info.vendor), report.vendor);
    EXPECT_EQ(Utf8(info.product), report.product);
    EXPECT_EQ(Utf8(info.version), report.version);
    EXPECT_EQ(Utf8(info.error), report.error);
    EXPECT_EQ(info.numInputs, report.numInputs);
    EXPECT_EQ(info.numOutputs, report.numOutputs);
    EXPECT_EQ(info.wantsMidi, report.wantsMidi);
    EXPECT_EQ(info.sendsMidi, report.sendsMidi);
    EXPECT_EQ(sizeof(void*) == 8 ? "x64" : "x86", report.platform);
    EXPECT_EQ(info.audio64, report.audio64);
    EXPECT_EQ(info.category, report.category);
    EXPECT_EQ(info.synthEdit, report.synthEdit);
    std::vector<std::pair<uint32_t, std::string>> shells;
    for (int32_t i = 0; i < info.shells.GetCount(); ++i)
        shells.emplace_back(static_cast<uint32_t>(info.shells[i]->id), Utf8(info.shells[i]->name));
    EXPECT_EQ(shells, report.shells);
    // a failed scan, and only a failed one, sends its reason as an error line
    if (scanned) {
        EXPECT_TRUE(answer.errors.empty());
    } else {
        ASSERT_EQ(1u, answer.errors.size());
        EXPECT_EQ(Utf8(info.error), answer.errors[0]);
    }
}

void ExpectScanReadsBack(const std::wstring& path, bool expectScanned) {
    CPluginInfo info;
    bool scanned;
    {
        CPipeCapture progress;  // the scan's own progress lines are not part of this contract
        scanned = ScanPlugin(SplitScanRequest(CWideString::From(path.c_str())), info);
        FreeCachedModule();
    }
    EXPECT_EQ(expectScanned, scanned);
    ExpectSameRecord(scanned, info);
}

}  // namespace

TEST(Vst2Contract, EveryShapeOfAScanReadsBackAsTheSameRecord) {
    ExpectScanReadsBack(heliodrum_test::TestPluginPath("plain_effect"), true);
    // a shell whose names hold bytes above 0x7F, a line feed and a missing name
    ExpectScanReadsBack(heliodrum_test::TestPluginPath("shell_duplicates"), true);
    ExpectScanReadsBack(heliodrum_test::TestPluginPath("shell_empty"), true);
    // refused by the probe: no entry point, a null AEffect, a wrong magic
    ExpectScanReadsBack(heliodrum_test::TestPluginPath("no_entry_point"), false);
    ExpectScanReadsBack(heliodrum_test::TestPluginPath("bad_magic"), false);
    // the module does not load at all
    ExpectScanReadsBack(heliodrum_test::TestPluginPath("no_such_plugin"), false);
}

TEST(Vst2Contract, EveryEscapeAndEveryFieldReadsBack) {
    CPluginInfo info;
    info.id = static_cast<int32_t>(0x80000001u);
    info.name = CWideString::From(L"Quote\" Backslash\\ Slash/ \b\f\n\r\t \x01\x7F");
    info.vendor = CWideString::From(L"Caf\x00E9 \x266A \xD83C\xDFB9");  // a surrogate pair: a keyboard
    info.product = CWideString::From(L"lone \xD800 surrogate");
    info.version = CWideString::From(L"1.2.3");
    info.error = CWideString::From(L"refused: \"why\"");
    info.numInputs = -1;
    info.numOutputs = 2147483647;
    info.wantsMidi = true;
    info.sendsMidi = true;
    info.audio64 = true;
    info.synthEdit = true;
    info.category = 10;
    for (int32_t id : {0x11, static_cast<int32_t>(0x80000000u), 0}) {
        CShellInfo* shell = new CShellInfo;
        shell->id = id;
        shell->name = CWideString::From(id == 0x11 ? L"Caf\x00E9 \"sub\"" : L"");
        info.shells.Add(shell);
    }
    const heliodrum::SVst2Answer answer = RoundTrip(false, info);
    ASSERT_TRUE(answer.readable) << answer.problem;
    // a lone surrogate cannot be UTF-8: it reads back as U+FFFD
    EXPECT_EQ("lone \xEF\xBF\xBD surrogate", answer.report.product);
    info.product = CWideString::From(L"lone \xFFFD surrogate");
    ExpectSameRecord(false, info);
}
