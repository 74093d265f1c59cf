#include "server/clap_scan.h"

#include <windows.h>

#include "probe/clap/clap_probe.h"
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

}  // namespace

void AnswerClapRequest(const SScanRequest& request) { AnswerScanRequest(request, kClapSteps); }
