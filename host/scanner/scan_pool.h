#pragma once
// Scans modules with a pool of servers: each worker (pool_worker.h) owns at
// most one server at a time, of the architecture its module needs, and takes
// one module at a time from the pool's queue. The pool keeps the queue, the
// progress, the results, and the crashed servers it waits for in the
// background while their workers go on with fresh ones.
#include <windows.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/discovery/module_discovery.h"
#include "host/list/plugin_list.h"
#include "host/scanner/pool_work.h"
#include "toolkit/scoped_handle.h"

namespace heliodrum {

// What a progress display needs, copied under the pool's lock.
struct SPoolProgress {
    size_t total = 0;     // requests known so far (a shell adds its sub-plug-ins)
    size_t done = 0;
    size_t failures = 0;  // entries whose status is not ok
    size_t serversStarted = 0;
    size_t modulesSaved = 0;     // modules in the results, whole
    size_t modulesCutShort = 0;  // modules a stop left unfinished, not in the results
    std::vector<std::string> current;  // what each worker is asking about, empty when idle
};

// Who watches a pool run, each on the thread named; all optional.
struct SPoolWatch {
    // the calling thread, about every `tickMs` while workers run
    std::function<void()> tick;
    DWORD tickMs = 250;
    // a worker thread, for each entry as it is made, one at a time, with the
    // progress that counts it
    std::function<void(const SPluginEntry&, const SPoolProgress&)> finished;
    // a worker thread, one at a time with `finished`
    std::function<void(const SPoolEvent&)> event;
};

class CScanPool : private IPoolWork {
public:
    explicit CScanPool(const SPoolOptions& options);
    ~CScanPool() override;
    CScanPool(const CScanPool&) = delete;
    CScanPool& operator=(const CScanPool&) = delete;

    // Scans the modules and returns one entry per module and per sub-plug-in;
    // a module is in the results only when all of it was scanned.
    std::vector<SPluginEntry> Run(const std::vector<SModuleFile>& modules, const SPoolWatch& watch = SPoolWatch());
    // The same for work of any kind (modules to scan with the checks kept
    // for them, modules only to check), in the order given.
    std::vector<SPluginEntry> Run(std::vector<SModuleWork> work, const SPoolWatch& watch = SPoolWatch());

    // Workers take no new module and no further sub-plug-in after this;
    // requests under way finish.
    void Stop() { m_stopping = true; }
    bool Stopped() const override { return m_stopping; }

    SPoolProgress Progress();
    // Appends the results recorded after the first `from` (whole modules
    // only) to `into`; from any thread while the pool runs.
    void CopyResults(size_t from, std::vector<SPluginEntry>& into);

private:
    const SPoolOptions& Options() const override { return m_options; }
    HANDLE Job() const override { return m_job.Get(); }
    bool TakeWork(EModuleKind preferred, SModuleWork& work) override;
    void Continue(SModuleWork work) override;
    DWORD PatienceMs() const override;
    bool MayWaitInBackground() override;
    void AddRequests(size_t count) override;
    void SetCurrent(size_t worker, const std::string& label) override;
    void CountServerStart(double seconds) override;
    void Tell(const SPoolEvent& event) override;
    void Finish(const SPluginEntry& entry) override;
    void CompleteInBackground(SUnfinishedRequest request, std::function<void(SPluginEntry)> done) override;
    // Starts one more worker when the work left calls for it (server_demand.h).
    void StartWorkersAsNeeded();
    void Record(std::vector<SPluginEntry> entries, bool whole) override;

    SPoolOptions m_options;
    CScopedKernelHandle m_job;  // ends every server with the scanner, however it ends
    std::atomic<bool> m_stopping{false};
    std::atomic<size_t> m_busy{0};  // workers and background completions not yet ended
    std::atomic<size_t> m_slowWaits{0};  // slow servers waited for in the background

    mutable std::mutex m_lock;
    std::vector<SModuleWork> m_queue[2];  // x86, x64; taken from the back
    std::vector<SPluginEntry> m_results;
    std::vector<std::unique_ptr<class CPoolWorker>> m_workers;
    size_t m_workersRunning = 0;
    std::vector<std::thread> m_threads;  // the workers' and the background completions'
    double m_requestSeconds = 0;  // of the answered requests so far
    size_t m_requests = 0;
    double m_moduleSeconds = 0;  // of the modules recorded so far
    double m_startSeconds = 0;   // of the servers started so far
    SPoolProgress m_progress;
    SPoolWatch m_watch;
};

}  // namespace heliodrum
