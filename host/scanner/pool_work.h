#pragma once
// What a pool worker asks of the pool it works for. The pool's lock, queue and
// results stay behind this: a worker sees only these calls.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/discovery/module_discovery.h"
#include "host/list/kept_checks.h"
#include "host/list/plugin_list.h"
#include "host/scanner/module_entries.h"
#include "host/scanner/request_outcome.h"
#include "host/servers/server_slot.h"

namespace heliodrum {

struct SPoolOptions {
    std::wstring serverX86;
    std::wstring serverX64;
    unsigned jobs = 1;
    double timeoutSeconds = 30;
    // a server's start (the prompt after its banner) may take longer than a
    // request: a 32-bit one starts through an emulator here
    double startSeconds = 60;
    std::wstring dumpFolder;  // each worker's servers write into a folder of their own below it
    // VST3 bundles that carry a moduleinfo.json are listed from it, unloaded
    bool trustModuleInfo = false;
    // The memory (servers/process_memory.h) a server may hold while it works;
    // 0: no limit. A 32-bit server's address space is its limit already.
    uint64_t memoryLimitX86Bytes = 0;
    uint64_t memoryLimitX64Bytes = 0;
    // Each plug-in that scans ok is checked right after its scan, on the same
    // server (list/plugin_check.h), within a time of its own.
    bool check = false;
    double checkTimeoutSeconds = 30;
    // Checks also picture each editor into this folder (check_request.h:
    // EditorPicturePath), and give it a time of its own from the moment the
    // check's editor stage begins; empty: editors are not opened.
    std::wstring pictureFolder;
    double editorTimeoutSeconds = 10;
    // How servers are started; empty: CServerSlot::Start. Whoever embeds the
    // scanner may stand in for it (a test, to have starts fail).
    ServerStarter startServer;
};

// What a worker does with servers and requests, for whoever watches the scan.
struct SPoolEvent {
    enum class EKind {
        kRequestStarted,  // `entry` says what is asked for (its status is not known yet)
        kServerStarted,
        // `why` says why: "finished", "ended", "crashed", "hung", "memory", "slow", "stray lines",
        // "answer not its own", "another architecture"
        kServerRetired,
        kCheckStarted,   // `entry` is the plug-in checked (its check not known yet)
        kCheckFinished,  // `entry` carries the check made
    };
    EKind kind = EKind::kRequestStarted;
    size_t worker = 0;
    DWORD serverProcessId = 0;
    std::string architecture;
    const SPluginEntry* entry = nullptr;  // kRequestStarted and the checks' only; borrowed for the call
    std::string why;
};

// One piece of a worker's work: a module to scan, the rest of one whose own
// request finished in the background (its sub-plug-ins to ask for), or a
// module to check without scanning it again.
struct SModuleWork {
    SModuleFile module;
    // a continuation: the module's entry with what it names, and its entries so far
    bool continuation = false;
    SPluginEntry parent;
    std::shared_ptr<CModuleEntries> entries;
    // The checks the last list holds for the module's entries (its file is
    // unchanged): an entry that scans ok keeps its check, not checked again.
    TKeptChecks keptChecks;
    // Only checked: `listed` are its entries as the last list holds them.
    bool checkOnly = false;
    std::vector<SPluginEntry> listed;
};

class IPoolWork {
public:
    virtual ~IPoolWork() = default;

    virtual const SPoolOptions& Options() const = 0;
    // Borrowed, may be null: the job object every server joins.
    virtual HANDLE Job() const = 0;
    // The next work, of the preferred architecture while there is any; false
    // when there is none left or the scan was stopped.
    virtual bool TakeWork(EModuleKind preferred, SModuleWork& work) = 0;
    // Queues the rest of a module, for the next worker free.
    virtual void Continue(SModuleWork work) = 0;
    virtual bool Stopped() const = 0;

    virtual void AddRequests(size_t count) = 0;
    // What worker `worker` is asking about now; empty when it is idle.
    virtual void SetCurrent(size_t worker, const std::string& label) = 0;
    virtual void CountServerStart(double seconds) = 0;
    // How long a worker waits for an answer before it hands a slow request
    // to the background and goes on with a fresh server.
    virtual DWORD PatienceMs() const = 0;
    // Takes one of the bounded places for a slow server waited for in the
    // background; false when they are all taken (the worker waits itself).
    virtual bool MayWaitInBackground() = 0;
    virtual void Tell(const SPoolEvent& event) = 0;
    // One entry is known (counted in the progress, told to whoever watches).
    virtual void Finish(const SPluginEntry& entry) = 0;
    // A request whose server crashed, or that is slow (after
    // MayWaitInBackground): the pool completes it on a thread of its own
    // (request_outcome.h) and hands the entry to `done` there.
    virtual void CompleteInBackground(SUnfinishedRequest request, std::function<void(SPluginEntry)> done) = 0;
    // The entries of one whole module, in order: they go into the results. A
    // module cut short by a stop (`whole` false) is only counted.
    virtual void Record(std::vector<SPluginEntry> entries, bool whole) = 0;
};

}  // namespace heliodrum
