#include "server/vst2_report.h"

#include "server/json_escape.h"
#include "server/platform_name.h"
#include "toolkit/log_channel.h"
#include "toolkit/pipe_protocol.h"

namespace {

using namespace pipe_protocol;

const wchar_t* BooleanText(bool value) { return value ? L"true" : L"false"; }

void WriteText(const char* label, const CWideString& value) { LogResult(L"%S\"%s\",\n", label, JsonEscape(value)); }
void WriteNumber(const char* label, int32_t value) { LogResult(L"%S%i,\n", label, value); }
void WriteBoolean(const char* label, bool value) { LogResult(L"%S%s,\n", label, BooleanText(value)); }

}  // namespace

void WriteReport(const CPluginInfo& info) {
    LogResult(L"%S\n", kReportOpen);
    LogResult(L"%S\"%.8X\",\n", kLabelId, info.id);
    WriteText(kLabelName, info.name);
    WriteText(kLabelVendor, info.vendor);
    WriteText(kLabelProduct, info.product);
    WriteText(kLabelVersion, info.version);
    WriteText(kLabelError, info.error);
    WriteNumber(kLabelNumInputs, info.numInputs);
    WriteNumber(kLabelNumOutputs, info.numOutputs);
    WriteBoolean(kLabelWantsMidi, info.wantsMidi);
    WriteBoolean(kLabelSendsMidi, info.sendsMidi);
    LogResult(L"%S\"%s\",\n", kLabelPlatform, kPlatformName);
    WriteBoolean(kLabelAudio64, info.audio64);
    WriteNumber(kLabelCategory, info.category);
    WriteBoolean(kLabelSynthEdit, info.synthEdit);
    if (info.category == kShellCategory) {
        LogResult(L"%S\n", kShellsOpen);
        for (int32_t i = 0; i < info.shells.GetCount(); ++i) {
            const CShellInfo* shell = info.shells[i];
            if (!shell) continue;
            LogResult(L"%S\"%.8X\": \"%s\",\n", kShellIndent, shell->id, JsonEscape(shell->name));
        }
        LogResult(L"%S\n", kShellsClose);
    }
    LogResult(L"%S\n", kReportClose);
}
