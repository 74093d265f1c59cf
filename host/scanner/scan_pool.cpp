#include "host/scanner/scan_pool.h"

#include <memory>

#include <algorithm>

#include "host/scanner/pool_worker.h"
#include "host/scanner/server_demand.h"
#include "host/servers/server_rights.h"

namespace heliodrum {

namespace {

// A request is slow when it runs four times as long as requests have taken on
// average, and at least this long; before any request has answered there is
// no average, and the longer wait keeps plug-ins that work for most of a
// second (under the emulator, many) from being taken for slow ones.
const double kLeastPatienceMs = 500;
const double kPatienceWithoutAverageMs = 1000;
// The most slow servers waited for in the background at once.
const size_t kMostSlowServers = 4;

int QueueIndex(EModuleKind kind) { return kind == EModuleKind::kX86 ? 0 : 1; }

}  // namespace

CScanPool::CScanPool(const SPoolOptions& options) : m_options(options) {
    if (m_options.jobs == 0) m_options.jobs = 1;
    // without a job the servers still scan; they only outlive a scanner that
    // is killed, and reach the machine's user interface
    std::string ignored;
    m_job = MakeServersJob(ignored);
}

CScanPool::~CScanPool() = default;

std::vector<SPluginEntry> CScanPool::Run(const std::vector<SModuleFile>& modules, const SPoolWatch& watch) {
    std::vector<SModuleWork> work(modules.size());
    for (size_t i = 0; i < modules.size(); ++i) work[i].module = modules[i];
    return Run(std::move(work), watch);
}

std::vector<SPluginEntry> CScanPool::Run(std::vector<SModuleWork> work, const SPoolWatch& watch) {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_watch = watch;
        m_results.clear();
        m_queue[0].clear();
        m_queue[1].clear();
        // taken from the back: reversed, the modules go out in the order given
        for (auto piece = work.rbegin(); piece != work.rend(); ++piece)
            m_queue[QueueIndex(piece->module.kind)].push_back(std::move(*piece));
        m_progress = SPoolProgress();
        m_progress.total = work.size();
        m_progress.current.assign(std::min<size_t>(m_options.jobs, work.size()), std::string());
    }
    ULONGLONG nextTick = 0;
    // until the workers and what they left to the background are done, and
    // no continuation waits for a worker
    for (;;) {
        StartWorkersAsNeeded();
        {
            std::lock_guard<std::mutex> hold(m_lock);
            const bool queued = !m_stopping && (!m_queue[0].empty() || !m_queue[1].empty());
            if (m_busy == 0 && !queued) break;
        }
        if (watch.tick && GetTickCount64() >= nextTick) {
            watch.tick();
            nextTick = GetTickCount64() + watch.tickMs;
        }
        Sleep(std::min<DWORD>(watch.tickMs, 20));
    }
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        threads.swap(m_threads);
    }
    for (std::thread& thread : threads) thread.join();
    // what a stop left in the queue: modules never begun, and the rest of
    // modules begun, which are cut short
    for (std::vector<SModuleWork>& queue : m_queue)
        for (SModuleWork& left : queue)
            if (left.continuation) left.entries->Close(false);
    m_workers.clear();
    if (watch.tick) watch.tick();
    std::lock_guard<std::mutex> hold(m_lock);
    m_watch = SPoolWatch();
    return std::move(m_results);
}

void CScanPool::StartWorkersAsNeeded() {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_stopping) return;
    SServerDemand demand;
    demand.queued = m_queue[0].size() + m_queue[1].size();
    demand.running = m_workersRunning;
    demand.allowed = m_options.jobs;
    demand.modulesDone = m_progress.modulesSaved;
    demand.moduleSeconds = m_moduleSeconds;
    demand.startSeconds = m_progress.serversStarted ? m_startSeconds / static_cast<double>(m_progress.serversStarted) : 0;
    if (!AnotherServerPays(demand)) return;
    // a worker's number names its dump folder and its place in the progress
    const size_t index = m_workers.size();
    m_workers.push_back(std::make_unique<CPoolWorker>(static_cast<IPoolWork&>(*this), index));
    if (m_progress.current.size() <= index) m_progress.current.resize(index + 1);
    ++m_workersRunning;
    ++m_busy;
    m_threads.emplace_back([this, worker = m_workers.back().get()] {
        worker->Run();
        {
            std::lock_guard<std::mutex> done(m_lock);
            --m_workersRunning;
        }
        --m_busy;
    });
}

SPoolProgress CScanPool::Progress() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_progress;
}

bool CScanPool::TakeWork(EModuleKind preferred, SModuleWork& work) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_stopping) return false;
    // a worker keeps to its server's architecture while there is work for it
    int queue = QueueIndex(preferred);
    if (m_queue[queue].empty()) queue = 1 - queue;
    if (m_queue[queue].empty()) return false;
    work = std::move(m_queue[queue].back());
    m_queue[queue].pop_back();
    return true;
}

void CScanPool::Continue(SModuleWork work) {
    std::lock_guard<std::mutex> hold(m_lock);
    // at the back: the next worker free takes it before any new module
    m_queue[QueueIndex(work.module.kind)].push_back(std::move(work));
}

DWORD CScanPool::PatienceMs() const {
    // clearly longer than requests here usually take: most answer in tens of
    // milliseconds, but emulated or busy ones may take most of a second. A
    // hand-off costs a server's start, which the emulator makes most of a
    // second too: so the wait is short once the usual time is known.
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_requests == 0) return static_cast<DWORD>(kPatienceWithoutAverageMs);
    const double usual = m_requestSeconds / static_cast<double>(m_requests);
    return static_cast<DWORD>(std::max(kLeastPatienceMs, usual * 4 * 1000));
}

bool CScanPool::MayWaitInBackground() {
    // each slow server holds a process and, with a display, its badge
    size_t waiting = m_slowWaits.load();
    while (waiting < kMostSlowServers)
        if (m_slowWaits.compare_exchange_weak(waiting, waiting + 1)) return true;
    return false;
}

void CScanPool::AddRequests(size_t count) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_progress.total += count;
}

void CScanPool::SetCurrent(size_t worker, const std::string& label) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (worker < m_progress.current.size()) m_progress.current[worker] = label;
}

void CScanPool::CountServerStart(double seconds) {
    std::lock_guard<std::mutex> hold(m_lock);
    ++m_progress.serversStarted;
    m_startSeconds += seconds;
}

void CScanPool::Finish(const SPluginEntry& entry) {
    std::lock_guard<std::mutex> hold(m_lock);
    ++m_progress.done;
    if (entry.status != EScanStatus::kOk) ++m_progress.failures;
    if (entry.status == EScanStatus::kOk || entry.status == EScanStatus::kFailed) {
        m_requestSeconds += entry.seconds;
        ++m_requests;
    }
    if (m_watch.finished) m_watch.finished(entry, m_progress);
}

void CScanPool::Tell(const SPoolEvent& event) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_watch.event) m_watch.event(event);
}

void CScanPool::CopyResults(size_t from, std::vector<SPluginEntry>& into) {
    std::lock_guard<std::mutex> hold(m_lock);
    for (size_t i = from; i < m_results.size(); ++i) into.push_back(m_results[i]);
}

void CScanPool::Record(std::vector<SPluginEntry> entries, bool whole) {
    std::lock_guard<std::mutex> hold(m_lock);
    ++(whole ? m_progress.modulesSaved : m_progress.modulesCutShort);
    for (SPluginEntry& entry : entries) {
        // the module's work is its requests' and its checks': what a further server would share
        m_moduleSeconds += entry.seconds;
        if (entry.check && entry.check->madeThisScan) m_moduleSeconds += entry.check->seconds;
        m_results.push_back(std::move(entry));
    }
}

void CScanPool::CompleteInBackground(SUnfinishedRequest request, std::function<void(SPluginEntry)> done) {
    ++m_busy;
    const bool slow = request.end == EAskEnd::kSlow;
    auto complete = [this, request = std::move(request), done = std::move(done), slow]() mutable {
        CompleteRequest(request);
        if (slow) --m_slowWaits;
        done(std::move(request.entry));
        --m_busy;
    };
    std::lock_guard<std::mutex> hold(m_lock);
    m_threads.emplace_back(std::move(complete));
}

}  // namespace heliodrum
