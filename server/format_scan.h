#pragma once
// The one course of every request, whatever the module's format: announce the
// request, read its sub-plug-in id, take the module from the cache or load it
// (a module just loaded gets its format's first calls), probe it, keep it for
// the next request or free it, and end with the error line of a failed scan
// and the report. A format brings only the steps that differ, as a table of
// functions over its own scan state (SFormatSteps); the progress lines and
// their order are the same for all formats.
#include <windows.h>

#include <utility>

#include "crash/crash_dump.h"
#include "server/message_pump.h"
#include "server/module_cache.h"
#include "server/module_programs.h"
#include "server/request_line.h"
#include "toolkit/log_channel.h"
#include "toolkit/pipe_protocol.h"
#include "toolkit/scoped_handle.h"

// TScan is a format's state for one request: its record (`record`, a reference
// to a `Record`, constructed from one) and what the steps pass on to each other.
template <typename TScan>
struct SFormatSteps {
    using Record = typename TScan::Record;

    // Reads the request's sub-plug-in id into the scan. False refuses the
    // request before its module is touched, the reason in the record's error.
    bool (*readSubId)(const SScanRequest& request, TScan& scan);
    // The first calls into a module just loaded, never into one taken from the
    // cache; null when the format has none. False refuses the module, the
    // reason in the record's error: it is freed at once and owed no farewell.
    bool (*initModule)(HMODULE module, const SScanRequest& request, TScan& scan);
    // Examines the module and fills the record. False when the scan failed,
    // the reason in the record's error.
    bool (*probe)(HMODULE module, const SScanRequest& request, TScan& scan);
    // After the probe: whether the module stays held for the next request.
    bool (*keepModule)(const TScan& scan, bool reused);
    // The progress line of a module that stays held.
    const wchar_t* keepingLine;
    // The last call into a module that is freed after it was initialised;
    // null when the format has none.
    ModuleFarewell farewell;
    // Sends the record as result lines.
    void (*writeReport)(const Record& record);
};

// The badge shows the server at work: made the active window, with the
// waiting window messages handled, right before a probe.
void ShowBadgeAtWork();
// "Freeing library...", then the module loaded for this request is freed
// (or kept loaded when threads it started still run: server/module_release.h).
void FreeLoadedModule(CScopedModule& loaded);

// Scans the module a request names, with the progress lines around the
// format's own. False when the request was refused, the module did not load,
// or the format's steps said the scan failed; the record's error says why.
template <typename TScan>
bool ScanRequestedModule(const SScanRequest& request, const SFormatSteps<TScan>& steps, TScan& scan) {
    LogInfo(L"" PIPE_PROTOCOL_SCANNING_PLUGIN "%s'\n", request.text);
    if (!steps.readSubId(request, scan)) return false;
    InstallCrashDumpFilter();

    // a module taken from the cache goes back to it; a loaded one is ours to keep or free
    bool reused = false;
    CScopedModule loaded;
    const HMODULE module = TakeRequestedModule(request.path, reused, loaded, scan.record.error);
    if (!module) return false;
    if (!reused && steps.initModule && !steps.initModule(module, request, scan)) {
        FreeLoadedModule(loaded);
        LogInfo(L"" PIPE_PROTOCOL_FINISHED "\n");
        return false;
    }

    ShowBadgeAtWork();
    const bool scanned = steps.probe(module, request, scan);
    PumpWaitingMessages();
    ReportProgramsStarted();

    if (steps.keepModule(scan, reused)) {
        LogInfo(steps.keepingLine);
        if (!reused) KeepModuleCached(std::move(loaded), request.path, steps.farewell);
    } else if (reused) {
        FreeCachedModule();
    } else {
        if (steps.farewell) steps.farewell(module);
        FreeLoadedModule(loaded);
    }
    LogInfo(L"" PIPE_PROTOCOL_FINISHED "\n");
    return scanned;
}

// The end of every answer: the error line of a failed scan, then the report.
// Plug-in code has run for the last time, so nothing can fail between these
// lines: they leave in one write, which under Wine is most of an answer's time.
template <typename TRecord>
void WriteAnswer(bool scanned, const TRecord& record, void (*writeReport)(const TRecord& record)) {
    CLogBatch batch;
    if (!scanned) LogError(L"%s\n", record.error);
    writeReport(record);
}

// The whole answer to a request in the format of `steps`, with a record of its own.
template <typename TScan>
void AnswerScanRequest(const SScanRequest& request, const SFormatSteps<TScan>& steps) {
    typename TScan::Record record;
    TScan scan(record);
    const bool scanned = ScanRequestedModule(request, steps, scan);
    WriteAnswer(scanned, record, steps.writeReport);
}
