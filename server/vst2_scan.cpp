#include "server/vst2_scan.h"

#include <windows.h>

#include <utility>

#include "badge/badge_window.h"
#include "crash/crash_dump.h"
#include "probe/vst2/host_callback.h"
#include "probe/vst2/plugin_probe.h"
#include "server/file_version.h"
#include "server/message_pump.h"
#include "server/module_cache.h"
#include "server/request_line.h"
#include "server/vst2_report.h"
#include "toolkit/format.h"
#include "toolkit/log_channel.h"

void HandleVst2Request(const CWideString& request) {
    CPluginInfo info;
    const bool scanned = ScanPlugin(request, info);
    WriteVst2Answer(scanned, info);
}

void WriteVst2Answer(bool scanned, const CPluginInfo& info) {
    if (!scanned) LogError(L"%s\n", info.error);
    WriteReport(info);
}

bool ScanPlugin(const CWideString& request, CPluginInfo& info) {
    LogInfo(L"Scanning plugin: '%s'\n", request);
    const SScanRequest parts = SplitScanRequest(request);
    InstallCrashDumpFilter();

    // a module taken from the cache goes back to it; a loaded one is ours to keep or free
    bool reused = false;
    CScopedModule loaded;
    const HMODULE module = TakeRequestedModule(parts.path, reused, loaded, info.error);
    if (!module) return false;

    VS_FIXEDFILEINFO fileInfo;
    CWideString fileVersion;
    if (ReadFileVersion(parts.path.Text(), fileInfo)) fileVersion = FormatFileVersion(fileInfo);
    InstallCrashDumpFilter();
    if (g_badgeWindow) SetActiveWindow(g_badgeWindow);
    PumpWaitingMessages();

    g_currentShellId = parts.subId;
    const bool probed = ProbePlugin(module, info);
    g_currentShellId = 0;

    if (info.version.IsEmpty()) info.version = fileVersion;
    PumpWaitingMessages();

    if (info.shells.GetCount() > 0 || reused) {
        LogInfo(L"Keeping shell library loaded for now...\n");
        if (!reused) KeepModuleCached(std::move(loaded), parts.path);
    } else {
        LogInfo(L"Freeing library...\n");
        InstallCrashDumpFilter();  // the plug-in's code may have run while messages were pumped
        loaded.Close();
    }
    LogInfo(L"Finished\n");
    return probed;
}
