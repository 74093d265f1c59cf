#include "server/vst3_scan.h"

#include <windows.h>

#include <utility>

#include "badge/badge_window.h"
#include "crash/crash_dump.h"
#include "probe/vst3/class_id.h"
#include "probe/vst3/vst3_probe.h"
#include "server/message_pump.h"
#include "server/module_cache.h"
#include "server/request_line.h"
#include "server/vst3_report.h"
#include "toolkit/format.h"
#include "toolkit/log_channel.h"

namespace {

// The class id of a class request: exactly 32 hexadecimal digits.
bool ParseRequestedClass(const CWideString& text, vst3::TUID& id) {
    if (text.GetLength() != static_cast<int32_t>(kClassIdTextLength)) return false;
    char digits[kClassIdTextLength + 1];
    for (size_t i = 0; i < kClassIdTextLength; ++i) {
        const wchar_t unit = text.Text()[i];
        if (unit > 0x7F) return false;
        digits[i] = static_cast<char>(unit);
    }
    digits[kClassIdTextLength] = 0;
    return ParseClassId(digits, kClassIdTextLength, id);
}

}  // namespace

void HandleVst3Request(const CWideString& request) {
    CVst3Record record;
    const bool scanned = ScanVst3Request(request, record);
    WriteVst3Answer(scanned, record);
}

void WriteVst3Answer(bool scanned, const CVst3Record& record) {
    if (!scanned) LogError(L"%s\n", record.error);
    WriteVst3Report(record);
}

bool ScanVst3Request(const CWideString& request, CVst3Record& record) {
    LogInfo(L"Scanning plugin: '%s'\n", request);
    const SScanRequest parts = SplitScanRequest(request);
    record.classRequest = parts.hasSubId;
    vst3::TUID classId = {};
    // refused before the module is touched: no id, no class to look for
    if (parts.hasSubId && !ParseRequestedClass(parts.subIdText, classId)) {
        record.error = Format(L"'%s' is not a class id of 32 hexadecimal digits", parts.subIdText);
        return false;
    }
    InstallCrashDumpFilter();

    // a held module had its InitDll from the request that loaded it; once is enough
    bool reused = false;
    CScopedModule loaded;
    const HMODULE module = TakeRequestedModule(parts.path, reused, loaded, record.error);
    if (!module) return false;
    if (!reused) {
        if (!InitVst3Module(loaded.Get(), record)) {
            // InitDll said no, so the module is owed no ExitDll
            LogInfo(L"Freeing library...\n");
            InstallCrashDumpFilter();  // its DllMain runs once more on the way out
            loaded.Close();
            LogInfo(L"Finished\n");
            return false;
        }
    }
    if (g_badgeWindow) SetActiveWindow(g_badgeWindow);
    PumpWaitingMessages();

    bool scanned = false;
    // a class the module cannot make says nothing against its other classes
    bool keep = false;
    if (parts.hasSubId) {
        const EVst3ClassOutcome outcome = ProbeVst3Class(module, classId, record);
        scanned = outcome == EVst3ClassOutcome::kProbed;
        keep = outcome != EVst3ClassOutcome::kModuleRefused;
    } else {
        scanned = ListVst3Classes(module, record);
        keep = scanned;
    }
    PumpWaitingMessages();

    if (keep) {
        LogInfo(L"Keeping library loaded for now...\n");
        if (!reused) KeepModuleCached(std::move(loaded), parts.path, &ExitVst3Module);
    } else if (reused) {
        FreeCachedModule();
    } else {
        ExitVst3Module(module);
        LogInfo(L"Freeing library...\n");
        InstallCrashDumpFilter();  // its DllMain runs once more on the way out
        loaded.Close();
    }
    LogInfo(L"Finished\n");
    return scanned;
}
