#pragma once
// What became of a request that did not answer at once: a server that crashed
// under it, or one still at work when its worker stopped waiting. Completing
// it waits for what is left (the answer, the timeout, the server's end and
// its dump) and judges the entry, on whichever thread the pool gives it.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/crashes/crash_description.h"
#include "host/list/plugin_list.h"
#include "host/servers/server_slot.h"

namespace heliodrum {

struct SUnfinishedRequest {
    std::unique_ptr<CServerSlot> server;
    SPluginEntry entry;
    std::vector<std::string> lines;  // collected so far
    EAskEnd end = EAskEnd::kSlow;     // kCrashed or kSlow
    std::string line;                // the request, which a whole answer must belong to
    ULONGLONG started = 0;           // tick counts in milliseconds
    ULONGLONG deadline = 0;
    double timeoutSeconds = 0;
    uint64_t memoryLimitBytes = 0;  // what the server passed when it ended kOverMemory
    // Where a hung server's pictures and dump go, named after `modulePath`;
    // empty: a hung server is ended without being looked at.
    std::wstring hangFolder;
    std::wstring modulePath;
    // Called when the request was answered in full by its own server, with
    // that server, before it is stopped: what more that server is to do for
    // the entry (its check). It may end the server (reset it).
    std::function<void(std::unique_ptr<CServerSlot>& server, SPluginEntry& entry)> afterAnswer;
    // The file the server loads for the request (a VST3 bundle's binary).
    std::wstring loadedFile;
    // Starts a fresh server of the request's architecture, for asking once
    // more when the crash may not be the module's own; null: never asked again.
    std::function<std::unique_ptr<CServerSlot>()> freshServer;
};

// Whether a crash may belong to another module than the one asked for: it
// came on a thread other than the server's own, outside that module's code.
// A thread a module scanned earlier on the same server left running does
// that, and the module asked for is then innocent.
bool CrashMayBeAnothers(const SCrashDescription& crash, const std::wstring& loadedFile);

// Waits for what is left of the request and judges it into its entry. The
// server has stopped or been ended when it returns.
void CompleteRequest(SUnfinishedRequest& request);

// How long a crashing server may take to write its dump and end.
constexpr DWORD kDumpWaitMs = 60000;

// What a hung server's pictures and dump are named after: the module and the
// time, so that a later scan's hang never takes the files a kept entry names,
// and the server's process id, since one worker may look at several hung
// servers of one shell within the same second.
std::wstring HangFileName(const std::wstring& modulePath, DWORD processId);

}  // namespace heliodrum
