#pragma once
// One worker of the scan pool: takes one module at a time from the pool and
// asks for it and then for each sub-plug-in it names (a VST 2 shell's
// sub-plug-ins, VST3 audio classes, CLAP plug-ins) on its server slot, which
// it starts, replaces when its server hung or crashed, and stops at the end.
// When the scan asks for checks, each plug-in that scanned ok is checked
// right after its scan, on the same server (check_request.h).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/scanner/module_entries.h"
#include "host/scanner/pool_work.h"
#include "host/servers/server_slot.h"

namespace heliodrum {

// What one request asks the server for.
enum class ERequestKind {
    kModule,      // the module itself: its entry, and what it names to ask for next
    kShellPrime,  // a VST 2 shell loaded again on a fresh server; its entry is not kept
    kSubPlugin,   // one sub-plug-in the module named
};

class CPoolWorker {
public:
    CPoolWorker(IPoolWork& pool, size_t index);
    // Works until the pool has no module left for it.
    void Run();

private:
    struct SRequest;
    void ScanModule(const SModuleWork& work);
    // Asks for each sub-plug-in the module's entry names; false when the scan
    // was stopped before every one was asked for. `answeredHere`: the module's
    // own request was answered on this worker's server, which still holds it.
    bool AskSubPlugins(const SModuleFile& module, const SPluginEntry& parent,
                       const std::shared_ptr<CModuleEntries>& entries, bool answeredHere, const TKeptChecks& kept);
    // A module only checked: its listed entries with their checks.
    void CheckModule(const SModuleWork& work);
    // Gives an entry answered ok on this worker's server its kept check or a
    // new one, made on that server.
    void GiveCheck(const SModuleFile& module, const TKeptChecks& kept, SPluginEntry& entry);
    // Checks an entry owed a check on this worker's server (a fresh one when
    // it has none).
    void CheckOwed(const SModuleFile& module, SPluginEntry& entry);
    // The same for a request answered in the background, on its own server.
    std::function<void(std::unique_ptr<CServerSlot>&, SPluginEntry&)> CheckInBackground(const SModuleFile& module,
                                                                                          const TKeptChecks& kept);
    SRequest Request(const SModuleFile& module, ERequestKind kind, const SSubPluginRef& sub);
    // A running server of that architecture, started when there is none: a
    // start that fails for a passing reason is tried again (server_slot.h:
    // StartTrying). False with why it could not be started.
    bool EnsureServer(EModuleKind kind, std::string& error);
    // How a server of that architecture is started; without a dump folder.
    SSlotLaunch LaunchFor(EModuleKind kind) const;
    // The pool's way of starting a server, each start counted.
    ServerStarter Starter() const;
    // The server leaves this worker: stopped in order, or ended at once
    // (returning what it wrote since the last answer); whoever watches is told.
    void StopServer(const char* why);
    std::vector<std::string> RetireServer(const char* why);
    void TellRetired(const char* why);
    // The memory a server of that architecture may hold; 0: no limit.
    uint64_t MemoryLimitFor(EModuleKind kind) const;

    IPoolWork& m_pool;
    const size_t m_index;
    std::unique_ptr<CServerSlot> m_server;
    std::wstring m_folder;  // this worker's: its servers' dump folders are below it
    unsigned m_serversStarted = 0;
    // The last server this worker wanted did not start with every try: the
    // modules that follow get one try each until one starts, so a server that
    // cannot start costs the waits between tries once.
    bool m_startsFailing = false;
};

}  // namespace heliodrum
