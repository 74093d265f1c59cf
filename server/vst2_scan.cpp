#include "server/vst2_scan.h"

#include <windows.h>

#include "crash/crash_dump.h"
#include "probe/vst2/host_callback.h"
#include "probe/vst2/plugin_probe.h"
#include "probe/vst2/vst2_check.h"
#include "server/check_report.h"
#include "server/format_check.h"
#include "server/file_version.h"
#include "server/format_scan.h"
#include "server/parse_hex.h"
#include "server/vst2_report.h"

namespace {

struct SVst2Scan {
    using Record = CPluginInfo;
    explicit SVst2Scan(CPluginInfo& info, CBrowseRecord* programRecord = nullptr)
        : record(info), programs(programRecord) {}

    CPluginInfo& record;
    CBrowseRecord* programs;  // where the programs go, when they were asked for
    int32_t shellId = 0;  // what the host callback answers to audioMasterCurrentId
};

// A scan that also lists the plug-in's programs.
struct SVst2PresetsScan : SVst2Scan {
    using Record = CVst2PresetsRecord;
    explicit SVst2PresetsScan(CVst2PresetsRecord& presetsRecord) : SVst2Scan(presetsRecord, &presetsRecord.programs) {}
};

// Any text after ">" reads as some id (0 without digits): never refused.
template <typename TScan>
bool ReadShellId(const SScanRequest& request, TScan& scan) {
    scan.shellId = ParseShellId(request.subIdText.Text());
    return true;
}

template <typename TScan>
bool ProbeVst2Module(HMODULE module, const SScanRequest& request, TScan& scan) {
    VS_FIXEDFILEINFO fileInfo;
    CWideString fileVersion;
    if (ReadFileVersion(request.path.Text(), fileInfo)) fileVersion = FormatFileVersion(fileInfo);
    InstallCrashDumpFilter();

    g_currentShellId = scan.shellId;
    const bool probed = ProbePlugin(module, scan.record, scan.programs);
    g_currentShellId = 0;
    // a version the plug-in gave is never replaced
    if (scan.record.version.IsEmpty()) scan.record.version = fileVersion;
    return probed;
}

// A shell's sub-plug-ins are asked for one request each, by the same path.
template <typename TScan>
bool KeepsShell(const TScan& scan, bool reused) {
    return scan.record.shells.GetCount() > 0 || reused;
}

const SFormatSteps<SVst2Scan> kVst2Steps = {
    &ReadShellId<SVst2Scan>,
    nullptr,  // a VST 2 module needs no call before its probe
    &ProbeVst2Module<SVst2Scan>,
    &KeepsShell<SVst2Scan>,
    L"Keeping shell library loaded for now...\n",
    nullptr,  // nor one before it is freed
    &WriteReport,
};

const SFormatSteps<SVst2PresetsScan> kVst2PresetsSteps = {
    &ReadShellId<SVst2PresetsScan>,      nullptr, &ProbeVst2Module<SVst2PresetsScan>,
    &KeepsShell<SVst2PresetsScan>,       L"Keeping shell library loaded for now...\n",
    nullptr,                             &WriteReportWithPresets,
};

struct SVst2Check {
    using Record = CCheckRecord;
    explicit SVst2Check(CCheckRecord& checkRecord) : record(checkRecord) {}

    CCheckRecord& record;
    int32_t shellId = 0;
};

bool ReadCheckedShellId(const SScanRequest& request, SVst2Check& check) {
    check.shellId = ParseShellId(request.subIdText.Text());
    return true;
}

bool CheckVst2Plugin(HMODULE module, const SScanRequest& request, SVst2Check& check) {
    CWideString error;
    return RunFormatCheck(OpenVst2Check(module, check.shellId, error), module, error, request.picturePath, check.record);
}

// A shell's other sub-plug-ins are likely checked next, by the same path; and
// a module whose threads still run after its last instance must not be freed
// under them (the host retires a server whose plug-in writes after its answer).
bool KeepsCheckedShell(const SVst2Check& check, bool reused) {
    return check.shellId != 0 || reused || check.record.callsAfterLastInstance > 0;
}

const SFormatSteps<SVst2Check> kVst2CheckSteps = {
    &ReadCheckedShellId, nullptr, &CheckVst2Plugin, &KeepsCheckedShell,
    L"Keeping shell library loaded for now...\n", nullptr, &WriteCheckReport,
};

}  // namespace

void AnswerVst2Check(const SScanRequest& request) { AnswerScanRequest(request, kVst2CheckSteps); }

void AnswerVst2Request(const SScanRequest& request) {
    if (request.presets) AnswerScanRequest(request, kVst2PresetsSteps);
    else AnswerScanRequest(request, kVst2Steps);
}

bool ScanPlugin(const SScanRequest& request, CPluginInfo& info) {
    SVst2Scan scan(info);
    return ScanRequestedModule(request, kVst2Steps, scan);
}
