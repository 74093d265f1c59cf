#include "server/vst2_report.h"

#include "server/browse_report.h"
#include "server/json_escape.h"
#include "server/platform_name.h"
#include "server/report_lines.h"
#include "toolkit/log_channel.h"
#include "toolkit/pipe_protocol.h"

using namespace pipe_protocol;

namespace {

// Every line of the report but its close.
void WriteReportMembers(const CPluginInfo& info) {
    WriteReportLine(kReportOpen);
    LogResult(L"%S\"%.8X\",\n", kLabelId, info.id);
    WriteTextMember(kLabelName, info.name);
    WriteTextMember(kLabelVendor, info.vendor);
    WriteTextMember(kLabelProduct, info.product);
    WriteTextMember(kLabelVersion, info.version);
    WriteTextMember(kLabelError, info.error);
    WriteNumberMember(kLabelNumInputs, info.numInputs);
    WriteNumberMember(kLabelNumOutputs, info.numOutputs);
    WriteBooleanMember(kLabelWantsMidi, info.wantsMidi);
    WriteBooleanMember(kLabelSendsMidi, info.sendsMidi);
    LogResult(L"%S\"%s\",\n", kLabelPlatform, kPlatformName);
    WriteBooleanMember(kLabelAudio64, info.audio64);
    WriteNumberMember(kLabelCategory, info.category);
    WriteBooleanMember(kLabelSynthEdit, info.synthEdit);
    if (info.category == kShellCategory) {
        WriteReportLine(kShellsOpen);
        for (int32_t i = 0; i < info.shells.GetCount(); ++i) {
            const CShellInfo* shell = info.shells[i];
            if (!shell) continue;
            LogResult(L"%S\"%.8X\": \"%s\",\n", kShellIndent, shell->id, JsonEscape(shell->name));
        }
        WriteReportLine(kShellsClose);
    }
}

}  // namespace

void WriteReport(const CPluginInfo& info) {
    WriteReportMembers(info);
    WriteReportLine(kReportClose);
}

void WriteReportWithPresets(const CVst2PresetsRecord& record) {
    WriteReportMembers(record);
    WriteBrowseBlock(record.programs);
    WriteReportLine(kReportClose);
}
