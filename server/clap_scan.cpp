#include "server/clap_scan.h"

#include <windows.h>

#include <utility>

#include "badge/badge_window.h"
#include "crash/crash_dump.h"
#include "probe/clap/clap_probe.h"
#include "server/clap_report.h"
#include "server/message_pump.h"
#include "server/module_cache.h"
#include "server/request_line.h"
#include "toolkit/format.h"
#include "toolkit/log_channel.h"

namespace {

// Only initialised modules are held, so the farewell always owes deinit.
void SayClapFarewell(HMODULE module) { DeinitClapEntry(ClapEntryOf(module)); }

}  // namespace

void HandleClapRequest(const CWideString& request) {
    CClapRecord record;
    const bool scanned = ScanClapRequest(request, record);
    WriteClapAnswer(scanned, record);
}

void WriteClapAnswer(bool scanned, const CClapRecord& record) {
    if (!scanned) LogError(L"%s\n", record.error);
    WriteClapReport(record);
}

bool ScanClapRequest(const CWideString& request, CClapRecord& record) {
    LogInfo(L"Scanning plugin: '%s'\n", request);
    const SScanRequest parts = SplitScanRequest(request);
    record.pluginRequest = parts.hasSubId;
    InstallCrashDumpFilter();

    // a held module was initialised by the request that loaded it; once is enough
    bool reused = false;
    CScopedModule loaded;
    const HMODULE module = TakeRequestedModule(parts.path, reused, loaded, record.error);
    if (!module) return false;
    if (g_badgeWindow) SetActiveWindow(g_badgeWindow);
    PumpWaitingMessages();

    const clap_plugin_entry* entry = FindClapEntry(module, record);
    if (!reused) {
        if (!entry || !InitClapEntry(entry, parts.path, record)) {
            // never initialised, so the module is owed no deinit
            LogInfo(L"Freeing library...\n");
            loaded.Close();
            LogInfo(L"Finished\n");
            return false;
        }
        KeepModuleCached(std::move(loaded), parts.path, &SayClapFarewell);
    }

    const bool scanned = entry && (parts.hasSubId ? ProbeClapPlugin(entry, parts.subIdText, record)
                                                  : ListClapPlugins(entry, record));
    PumpWaitingMessages();
    LogInfo(L"Keeping library loaded for now...\n");
    LogInfo(L"Finished\n");
    return scanned;
}
