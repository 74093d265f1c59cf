#include "server/clap_scan.h"

#include <windows.h>

#include "probe/clap/clap_check.h"
#include "probe/clap/clap_probe.h"
#include "server/check_report.h"
#include "server/format_check.h"
#include "toolkit/format.h"
#include "probe/clap/clap_record.h"
#include "server/clap_report.h"
#include "server/format_scan.h"

namespace {

struct SClapScan {
    using Record = CClapRecord;
    explicit SClapScan(CClapRecord& clapRecord) : record(clapRecord) {}

    CClapRecord& record;
    // found by the init of a module just loaded, by the probe of a held one
    const clap_plugin_entry* entry = nullptr;
};

bool ReadRequestedPlugin(const SScanRequest& request, SClapScan& scan) {
    scan.record.pluginRequest = request.hasSubId;
    return true;
}

// A held module was initialised by the request that loaded it; once is enough.
bool InitLoadedModule(HMODULE module, const SScanRequest& request, SClapScan& scan) {
    scan.entry = FindClapEntry(module, scan.record);
    return scan.entry && InitClapEntry(scan.entry, request.path, scan.record);
}

bool ProbeClapModule(HMODULE module, const SScanRequest& request, SClapScan& scan) {
    if (!scan.entry) scan.entry = FindClapEntry(module, scan.record);
    if (!scan.entry) return false;
    return request.hasSubId ? ProbeClapPlugin(scan.entry, request.subIdText, scan.record)
                            : ListClapPlugins(scan.entry, scan.record);
}

// Every module that got this far was initialised, and stays so until it is freed.
bool KeepsInitialisedModule(const SClapScan&, bool) { return true; }

// Only initialised modules are held, so the farewell always owes deinit.
void SayClapFarewell(HMODULE module) { DeinitClapEntry(ClapEntryOf(module)); }

const SFormatSteps<SClapScan> kClapSteps = {
    &ReadRequestedPlugin, &InitLoadedModule, &ProbeClapModule, &KeepsInitialisedModule,
    L"Keeping library loaded for now...\n", &SayClapFarewell, &WriteClapReport,
};

struct SClapCheck {
    using Record = CCheckRecord;
    explicit SClapCheck(CCheckRecord& checkRecord) : record(checkRecord) {}

    CCheckRecord& record;
    const clap_plugin_entry* entry = nullptr;
};

// A check is of one plug-in: without its id there is nothing to check.
bool ReadCheckedPlugin(const SScanRequest& request, SClapCheck& check) {
    if (request.hasSubId) return true;
    check.record.error = Format(L"a CLAP check names the plug-in to check after '>'");
    return false;
}

bool InitCheckedModule(HMODULE module, const SScanRequest& request, SClapCheck& check) {
    CClapRecord scratch;
    check.entry = FindClapEntry(module, scratch);
    if (check.entry && InitClapEntry(check.entry, request.path, scratch)) return true;
    check.record.error = scratch.error;
    return false;
}

bool CheckClapPlugin(HMODULE module, const SScanRequest& request, SClapCheck& check) {
    CClapRecord scratch;
    if (!check.entry) check.entry = FindClapEntry(module, scratch);
    if (!check.entry) {
        check.record.error = scratch.error;
        return false;
    }
    CWideString error;
    return RunFormatCheck(OpenClapCheck(check.entry, request.subIdText, error), module, error, request.picturePath,
                          check.record);
}

bool KeepsCheckedModule(const SClapCheck&, bool) { return true; }

const SFormatSteps<SClapCheck> kClapCheckSteps = {
    &ReadCheckedPlugin, &InitCheckedModule, &CheckClapPlugin, &KeepsCheckedModule,
    L"Keeping library loaded for now...\n", &SayClapFarewell, &WriteCheckReport,
};

}  // namespace

void AnswerClapCheck(const SScanRequest& request) { AnswerScanRequest(request, kClapCheckSteps); }

void AnswerClapRequest(const SScanRequest& request) { AnswerScanRequest(request, kClapSteps); }
