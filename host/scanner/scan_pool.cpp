#include "host/scanner/scan_pool.h"

#include <memory>

#include "host/crashes/minidump_reader.h"
#include "host/scanner/pool_worker.h"
#include "host/servers/answer_verdict.h"

namespace heliodrum {

namespace {

// How long a crashing server may take to write its dump and end.
const DWORD kDumpWaitMs = 60000;

int QueueIndex(EModuleKind kind) { return kind == EModuleKind::kX86 ? 0 : 1; }

}  // namespace

CScanPool::CScanPool(const SPoolOptions& options) : m_options(options) {
    if (m_options.jobs == 0) m_options.jobs = 1;
    m_job.Reset(CreateJobObjectW(nullptr, nullptr));
    if (m_job) {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (!SetInformationJobObject(m_job.Get(), JobObjectExtendedLimitInformation, &limits, sizeof limits))
            m_job.Close();
    }
}

CScanPool::~CScanPool() = default;

std::vector<SPluginEntry> CScanPool::Run(const std::vector<SModuleFile>& modules, const SPoolWatch& watch) {
    const size_t count = std::min<size_t>(m_options.jobs, modules.size());
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_watch = watch;
        m_results.clear();
        m_queue[0].clear();
        m_queue[1].clear();
        // taken from the back: reversed, the modules go out in the order given
        for (auto module = modules.rbegin(); module != modules.rend(); ++module)
            m_queue[QueueIndex(module->kind)].push_back(*module);
        m_progress = SPoolProgress();
        m_progress.total = modules.size();
        m_progress.current.assign(count, std::string());
    }
    std::vector<std::unique_ptr<CPoolWorker>> workers;
    std::vector<std::thread> threads;
    m_busy = count;
    for (size_t i = 0; i < count; ++i) {
        workers.push_back(std::make_unique<CPoolWorker>(static_cast<IPoolWork&>(*this), i));
        threads.emplace_back([this, worker = workers.back().get()] {
            worker->Run();
            --m_busy;
        });
    }
    // until the workers and the crashed servers they left behind are done
    while (m_busy > 0) {
        if (watch.tick) watch.tick();
        Sleep(watch.tickMs);
    }
    for (std::thread& thread : threads) thread.join();
    std::vector<std::thread> enders;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        enders.swap(m_enders);
    }
    for (std::thread& thread : enders) thread.join();
    if (watch.tick) watch.tick();
    std::lock_guard<std::mutex> hold(m_lock);
    m_watch = SPoolWatch();
    return std::move(m_results);
}

SPoolProgress CScanPool::Progress() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_progress;
}

bool CScanPool::TakeModule(EModuleKind preferred, SModuleFile& module) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_stopping) return false;
    // a worker keeps to its server's architecture while there is work for it
    int queue = QueueIndex(preferred);
    if (m_queue[queue].empty()) queue = 1 - queue;
    if (m_queue[queue].empty()) return false;
    module = std::move(m_queue[queue].back());
    m_queue[queue].pop_back();
    return true;
}

void CScanPool::AddRequests(size_t count) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_progress.total += count;
}

void CScanPool::SetCurrent(size_t worker, const std::string& label) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (worker < m_progress.current.size()) m_progress.current[worker] = label;
}

void CScanPool::CountServerStart() {
    std::lock_guard<std::mutex> hold(m_lock);
    ++m_progress.serversStarted;
}

void CScanPool::Finish(const SPluginEntry& entry) {
    std::lock_guard<std::mutex> hold(m_lock);
    ++m_progress.done;
    if (entry.status != EScanStatus::kOk) ++m_progress.failures;
    if (m_watch.finished) m_watch.finished(entry, m_progress);
}

void CScanPool::Tell(const SPoolEvent& event) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_watch.event) m_watch.event(event);
}

void CScanPool::Record(std::vector<SPluginEntry> entries, bool whole) {
    std::lock_guard<std::mutex> hold(m_lock);
    ++(whole ? m_progress.modulesSaved : m_progress.modulesCutShort);
    for (SPluginEntry& entry : entries) m_results.push_back(std::move(entry));
}

void CScanPool::CompleteWhenEnded(std::unique_ptr<CServerSlot> server, SPluginEntry entry,
                                  std::vector<std::string> lines, std::function<void(SPluginEntry)> done) {
    ++m_busy;
    auto complete = [this, server = std::move(server), entry = std::move(entry), lines = std::move(lines),
                     done = std::move(done)]() mutable {
        const SServerEnd end = server->WaitForEnd(kDumpWaitMs);
        lines.insert(lines.end(), end.lines.begin(), end.lines.end());
        JudgeCrash(lines, end.exited, end.exitCode, end.dump,
                   end.dump.empty() ? SCrashDescription() : DescribeCrashFile(end.dump), entry);
        server.reset();
        done(std::move(entry));
        --m_busy;
    };
    std::lock_guard<std::mutex> hold(m_lock);
    m_enders.emplace_back(std::move(complete));
}

}  // namespace heliodrum
