#pragma once
// Scans modules with a pool of servers: each worker owns at most one server at
// a time (of the architecture its module needs), takes one module at a time
// from a shared queue, asks for the module and then for each of a shell's
// sub-plug-ins on the same server, and replaces a server that hung or died.
#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <string>
#include <vector>

#include "host/discovery/module_discovery.h"
#include "host/list/plugin_list.h"
#include "host/servers/server_process.h"
#include "toolkit/scoped_handle.h"

namespace heliodrum {

// A crashed server still writing its dump, and where to look for the dump.
struct SCrashingServer {
    std::unique_ptr<CServerProcess> server;
    std::wstring dumpFolder;
    std::set<std::wstring> dumpsBefore;
};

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
};

// What a progress display needs, copied under the pool's lock.
struct SPoolProgress {
    size_t total = 0;     // requests known so far (a shell adds its sub-plug-ins)
    size_t done = 0;
    size_t failures = 0;  // entries whose status is not ok
    size_t serversStarted = 0;
    std::vector<std::string> current;  // what each worker is asking about, empty when idle
};

class CScanPool {
public:
    explicit CScanPool(const SPoolOptions& options);
    ~CScanPool();
    CScanPool(const CScanPool&) = delete;
    CScanPool& operator=(const CScanPool&) = delete;

    // Scans the modules and returns one entry per module and per sub-plug-in.
    // `tick` runs on the calling thread about every `tickMs` while workers run;
    // `finished` runs on a worker thread for each entry as it is made, one at a
    // time, with the progress that counts it.
    std::vector<SPluginEntry> Run(const std::vector<SModuleFile>& modules, const std::function<void()>& tick,
                                  const std::function<void(const SPluginEntry&, const SPoolProgress&)>& finished,
                                  DWORD tickMs = 250);

    // Workers take no new module after this; requests under way finish.
    void Stop() { m_stopping = true; }
    bool Stopped() const { return m_stopping; }

    SPoolProgress Progress();

private:
    friend class CPoolWorker;
    bool TakeModule(EModuleKind preferred, SModuleFile& module);
    void AddTotal(size_t count);
    void SetCurrent(size_t worker, const std::string& label);
    void Finish(SPluginEntry entry);
    void CountServerStart();
    // Completes a crashed request's entry once its server has written its dump
    // and ended, on a thread of its own, and records it unless `record` is false.
    void FinishWhenEnded(std::unique_ptr<SCrashingServer> crashing, SPluginEntry entry,
                         std::vector<std::string> lines, bool record);

    SPoolOptions m_options;
    CScopedKernelHandle m_job;  // ends every server with the scanner, however it ends
    std::atomic<bool> m_stopping{false};
    std::atomic<size_t> m_busy{0};  // workers and crashed servers not yet ended

    std::mutex m_lock;
    std::vector<SModuleFile> m_queue[2];  // x86, x64; taken from the back
    std::vector<SPluginEntry> m_results;
    std::vector<std::thread> m_enders;  // FinishWhenEnded's threads
    SPoolProgress m_progress;
    std::function<void(const SPluginEntry&, const SPoolProgress&)> m_finished;
};

}  // namespace heliodrum
