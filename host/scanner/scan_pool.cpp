#include "host/scanner/scan_pool.h"

#include <cwchar>
#include <memory>
#include <set>
#include <thread>

#include "host/list/module_info.h"
#include "host/list/scan_plan.h"
#include "host/servers/answer_verdict.h"
#include "host/servers/dump_files.h"
#include "host/servers/hang_diagnosis.h"
#include "host/crashes/minidump_reader.h"
#include "host/answers/answer_lines.h"
#include "host/answers/plugin_report.h"
#include "host/servers/server_process.h"
#include "host/utf8_text.h"

namespace heliodrum {

namespace {

DWORD Milliseconds(double seconds) { return static_cast<DWORD>(seconds * 1000.0 + 0.5); }

double SecondsSince(ULONGLONG startMs) { return static_cast<double>(GetTickCount64() - startMs) / 1000.0; }

std::wstring FileName(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// How long a crashing server may take to write its dump and end.
const DWORD kDumpWaitMs = 60000;

// The dump a server wrote into its folder since it started, if any.
std::wstring NewDumpIn(const std::wstring& folder, const std::set<std::wstring>& before) {
    for (const std::wstring& dump : ListDumpFiles(folder))
        if (!before.count(dump)) return dump;
    return std::wstring();
}

// What a hung server's pictures and dump are named after: the module and the
// time, so that a later scan's hang never takes the files a kept entry names.
std::wstring HangFileName(const std::wstring& modulePath) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    wchar_t time[32];
    swprintf(time, 32, L"-%04u-%02u-%02u-%02u-%02u-%02u", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
             now.wSecond);
    return FileName(modulePath) + time;
}

int QueueIndex(EModuleKind kind) { return kind == EModuleKind::kX86 ? 0 : 1; }

}  // namespace

// One worker thread and the server it owns.
class CPoolWorker {
public:
    CPoolWorker(CScanPool& pool, size_t index) : m_pool(pool), m_index(index) {
        const std::wstring& root = pool.m_options.dumpFolder;
        if (!root.empty()) {
            CreateDirectoryW(root.c_str(), nullptr);
            m_dumpFolder = root + L"\\worker-" + std::to_wstring(index + 1);
            CreateDirectoryW(m_dumpFolder.c_str(), nullptr);
        }
    }

    void Run() {
        SModuleFile module;
        while (m_pool.TakeModule(m_server ? m_kind : EModuleKind::kX64, module)) ScanModule(module);
        StopServer();
        m_pool.SetCurrent(m_index, std::string());
    }

private:
    enum class EAsk { kAnswered, kTimedOut, kCrashed };

    struct SOutcome {
        EAsk end = EAsk::kAnswered;
        std::vector<std::string> lines;
        bool diagnosed = false;   // the hung server was looked at before it was ended
        SHangDiagnosis hang;
        // The crashed server, ending (or still writing its dump): the pool
        // completes the entry when it has ended, while this worker goes on
        // with a fresh server.
        std::unique_ptr<SCrashingServer> crashing;
    };

    struct SRequest {
        SPluginEntry entry;
        bool completesLater = false;  // the entry is the pool's to finish (a crash under way)
    };

    // The module's own request, then one request per sub-plug-in it names (a
    // VST 2 shell's sub-plug-ins, VST3 audio classes, CLAP plug-ins). Entries
    // go into the results only once the whole module is done, so a stopped
    // scan leaves no module half scanned in the list.
    void ScanModule(const SModuleFile& module) {
        std::vector<SPluginEntry> entries;
        if (m_pool.m_options.trustModuleInfo && ListFromModuleInfo(module, entries)) {
            m_pool.AddTotal(entries.size() - 1);
            for (const SPluginEntry& entry : entries) m_pool.Finish(entry);
        } else {
            ScanWithServer(module, entries);
        }
        std::lock_guard<std::mutex> hold(m_pool.m_lock);
        for (SPluginEntry& entry : entries) {
            entry.subPlugins.clear();
            m_pool.m_results.push_back(std::move(entry));
        }
    }

    void ScanWithServer(const SModuleFile& module, std::vector<SPluginEntry>& entries) {
        SRequest asked = Request(module, false, std::string(), std::string(), true);
        if (asked.completesLater) return;  // a crash names no sub-plug-ins
        entries.push_back(std::move(asked.entry));
        if (module.format == EModuleFormat::kVst3) CompareWithModuleInfo(module, entries.back());
        const SPluginEntry parent = entries.back();
        m_pool.Finish(parent);
        if (!parent.hasReport || parent.subPlugins.empty()) return;
        m_pool.AddTotal(parent.subPlugins.size());
        bool primeFailed = false;
        for (const SSubPluginRef& ref : parent.subPlugins) {
            if (m_pool.Stopped()) return;
            // a fresh server (the last one hung or died on a sub-plug-in)
            // loads a VST 2 shell once by its own path, so the remaining
            // sub-plug-ins find it loaded as before; the other formats load
            // their module on a sub-plug-in's request themselves
            if (!m_server && !primeFailed && module.format == EModuleFormat::kVst2) {
                const EScanStatus prime = Request(module, false, std::string(), std::string(), false).entry.status;
                primeFailed = prime != EScanStatus::kOk && prime != EScanStatus::kFailed;
            }
            SRequest sub = Request(module, true, ref.id, ref.name, true);
            if (sub.completesLater) continue;
            entries.push_back(std::move(sub.entry));
            m_pool.Finish(entries.back());
        }
    }

    // `record`: the entry goes into the results (a shell's priming request's
    // does not).
    SRequest Request(const SModuleFile& module, bool isSub, const std::string& subId, const std::string& subName,
                     bool record) {
        SRequest request;
        SPluginEntry& entry = request.entry;
        entry = ModuleEntry(module);
        entry.isSubPlugin = isSub;
        entry.subId = subId;
        entry.subName = subName;

        const std::string line = RequestLine(module.LoadPath(), isSub, subId);
        if (line.empty()) {
            entry.status = EScanStatus::kError;
            entry.reason = "the path is too long for a request line";
            return request;
        }
        m_pool.SetCurrent(m_index, ToUtf8(FileName(module.path)) + (isSub ? pipe_protocol::kSubIdSeparator + subId : std::string()));
        // Lines that came while no request was under way were written by a
        // plug-in still running in the server: its next answers cannot be
        // trusted, so a fresh server answers. An answer that is not exactly
        // one answer to this request is asked again on a fresh server too, so
        // that one plug-in never decides another's record.
        if (m_server && !m_server->TakeLines().empty()) RetireServer();
        SOutcome outcome;
        std::string problem;
        const ULONGLONG start = GetTickCount64();
        for (int attempt = 0; attempt < 2; ++attempt) {
            std::string error;
            if (!EnsureServer(module.kind, error)) {
                entry.status = EScanStatus::kError;
                entry.reason = "the " + entry.architecture + " server could not be started: " + error;
                return request;
            }
            outcome = Ask(line, module);
            if (outcome.end != EAsk::kAnswered || AnswerBelongsTo(outcome.lines, line, problem)) break;
            RetireServer();
        }
        entry.seconds = SecondsSince(start);
        if (outcome.end == EAsk::kAnswered && !problem.empty()) {
            JudgeAnswer(outcome.lines, entry);  // for its progress lines; its report is not to be trusted
            entry.hasReport = false;
            entry.subPlugins.clear();
            entry.status = EScanStatus::kError;
            entry.reason = "its answer held lines the server did not write (" + problem +
                           "), twice: the plug-in writes into the server's answer pipe";
            m_pool.SetCurrent(m_index, std::string());
            return request;
        }
        m_pool.SetCurrent(m_index, std::string());
        switch (outcome.end) {
            case EAsk::kAnswered: JudgeAnswer(outcome.lines, entry); break;
            case EAsk::kTimedOut:
                JudgeTimeout(outcome.lines, m_pool.m_options.timeoutSeconds,
                             outcome.diagnosed ? &outcome.hang : nullptr, entry);
                break;
            case EAsk::kCrashed:
                entry.status = EScanStatus::kCrashed;
                request.completesLater = true;
                m_pool.FinishWhenEnded(std::move(outcome.crashing), entry, std::move(outcome.lines), record);
                break;
        }
        return request;
    }

    SOutcome Ask(const std::string& line, const SModuleFile& module) {
        SOutcome outcome;
        const ULONGLONG deadline = GetTickCount64() + Milliseconds(m_pool.m_options.timeoutSeconds);
        EAnswerEnd end = m_server->Write(line + "\n") ? EAnswerEnd::kTimeout : EAnswerEnd::kClosed;
        if (end != EAnswerEnd::kClosed) {
            for (;;) {
                const ULONGLONG now = GetTickCount64();
                const DWORD left = now < deadline ? static_cast<DWORD>(deadline - now) : 0;
                // a crashing server writes its dump before its pipe breaks:
                // the watch on its dump folder tells at the dump's first byte
                end = m_server->ReadAnswer(outcome.lines, left, m_dumpWatch ? m_dumpWatch.Get() : nullptr);
                if (end == EAnswerEnd::kWoken) {
                    FindNextChangeNotification(m_dumpWatch.Get());
                    if (NewDump().empty()) continue;
                    break;  // crashing: the dump under way says so
                }
                // the prompt can only follow a whole report; a prompt's text
                // before that is the tail of a plug-in's text that held a line feed
                if (end != EAnswerEnd::kPrompt || AnswerIsComplete(outcome.lines)) break;
                outcome.lines.push_back(pipe_protocol::kPromptLine);
            }
        }
        if (end == EAnswerEnd::kPrompt) return outcome;
        // a dump under way means the server is crashing, not hanging, and the
        // crash is what to report
        if (end == EAnswerEnd::kTimeout && NewDump().empty()) {
            outcome.end = EAsk::kTimedOut;
            // what it shows and where it waits can only be seen while it runs;
            // the files go to the worker's folder, which no server dumps into
            if (!m_dumpFolder.empty()) {
                outcome.diagnosed = true;
                outcome.hang = DiagnoseHungServer(m_server->ProcessId(), m_server->ProcessHandle(), m_dumpFolder,
                                                 HangFileName(module.path));
            }
            m_server->Terminate();
        } else {
            // whether it has ended already or still writes its dump, the
            // pool waits for its end and reads the dump, not this worker
            outcome.end = EAsk::kCrashed;
            outcome.crashing = std::make_unique<SCrashingServer>();
            outcome.crashing->server = std::move(m_server);
            outcome.crashing->dumpFolder = m_serverDumpFolder;
            outcome.crashing->dumpsBefore = m_dumpsBefore;
            return outcome;
        }
        // whatever it wrote after the cut belongs to no request
        const std::vector<std::string> rest = m_server->TakeLines();
        outcome.lines.insert(outcome.lines.end(), rest.begin(), rest.end());
        m_server.reset();
        return outcome;
    }

    // The dump this worker's server wrote since it started, if any.
    std::wstring NewDump() const { return NewDumpIn(m_serverDumpFolder, m_dumpsBefore); }

    bool EnsureServer(EModuleKind kind, std::string& error) {
        if (m_server && m_kind == kind && m_server->IsRunning()) return true;
        StopServer();
        // a second try covers a start that failed for a passing reason
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (StartServer(kind, error)) return true;
        }
        return false;
    }

    bool StartServer(EModuleKind kind, std::string& error) {
        SServerLaunch launch;
        launch.executable = kind == EModuleKind::kX86 ? m_pool.m_options.serverX86 : m_pool.m_options.serverX64;
        if (launch.executable.empty()) {
            error = "no server given for this architecture";
            return false;
        }
        // each server its own dump folder: dump names carry the time to the
        // second, so two crashes within one second would otherwise share a name
        if (!m_dumpFolder.empty()) {
            m_serverDumpFolder = m_dumpFolder + L"\\server-" + std::to_wstring(++m_serversStarted);
            CreateDirectoryW(m_serverDumpFolder.c_str(), nullptr);
            launch.dumpFolder = m_serverDumpFolder;
        }
        m_dumpsBefore = ListDumpFiles(m_serverDumpFolder);
        // without a watch a crash is still seen, only later: when its server
        // has written its dump and ended
        m_dumpWatch.Reset(m_serverDumpFolder.empty() ? INVALID_HANDLE_VALUE
                                                     : FindFirstChangeNotificationW(m_serverDumpFolder.c_str(), FALSE,
                                                                                    FILE_NOTIFY_CHANGE_FILE_NAME));
        auto server = std::make_unique<CServerProcess>();
        if (!server->Start(launch, error)) return false;
        if (m_pool.m_job) AssignProcessToJobObject(m_pool.m_job.Get(), server->ProcessHandle());
        m_pool.CountServerStart();
        std::vector<std::string> banner;
        const EAnswerEnd end = server->ReadAnswer(banner, Milliseconds(m_pool.m_options.startSeconds));
        if (end != EAnswerEnd::kPrompt) {
            error = end == EAnswerEnd::kTimeout ? "no prompt after its start" : "it ended at its start";
            server->Terminate();
            return false;
        }
        m_server = std::move(server);
        m_kind = kind;
        return true;
    }

    // Ends a server whose pipe carries lines it did not write.
    void RetireServer() {
        if (!m_server) return;
        m_server->Terminate();
        m_server.reset();
    }

    void StopServer() {
        if (!m_server) return;
        m_server->CloseInput();
        DWORD exitCode = 0;
        if (!m_server->WaitForExit(10000, exitCode)) m_server->Terminate();
        m_server.reset();
    }

    CScanPool& m_pool;
    const size_t m_index;
    std::unique_ptr<CServerProcess> m_server;
    EModuleKind m_kind = EModuleKind::kX64;
    std::wstring m_dumpFolder;        // this worker's
    std::wstring m_serverDumpFolder;  // the current server's, below it
    CScopedChangeNotification m_dumpWatch;  // on the current server's dump folder
    unsigned m_serversStarted = 0;
    std::set<std::wstring> m_dumpsBefore;
};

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

std::vector<SPluginEntry> CScanPool::Run(const std::vector<SModuleFile>& modules, const std::function<void()>& tick,
                                         const std::function<void(const SPluginEntry&, const SPoolProgress&)>& finished,
                                         DWORD tickMs) {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_finished = finished;
        m_results.clear();
        m_queue[0].clear();
        m_queue[1].clear();
        // taken from the back: reversed, the modules go out in the order given
        for (auto module = modules.rbegin(); module != modules.rend(); ++module)
            m_queue[QueueIndex(module->kind)].push_back(*module);
        m_progress = SPoolProgress();
        m_progress.total = modules.size();
    }
    const size_t count = std::min<size_t>(m_options.jobs, modules.size());
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_progress.current.assign(count, std::string());
    }
    std::vector<std::unique_ptr<CPoolWorker>> workers;
    std::vector<std::thread> threads;
    m_busy = count;
    for (size_t i = 0; i < count; ++i) {
        workers.push_back(std::make_unique<CPoolWorker>(*this, i));
        threads.emplace_back([this, worker = workers.back().get()] {
            worker->Run();
            --m_busy;
        });
    }
    // until the workers and the crashed servers they left behind are done
    while (m_busy > 0) {
        if (tick) tick();
        Sleep(tickMs);
    }
    for (std::thread& thread : threads) thread.join();
    std::vector<std::thread> enders;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        enders.swap(m_enders);
    }
    for (std::thread& thread : enders) thread.join();
    if (tick) tick();
    std::lock_guard<std::mutex> hold(m_lock);
    m_finished = nullptr;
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

void CScanPool::AddTotal(size_t count) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_progress.total += count;
}

void CScanPool::SetCurrent(size_t worker, const std::string& label) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (worker < m_progress.current.size()) m_progress.current[worker] = label;
}

void CScanPool::Finish(SPluginEntry entry) {
    std::lock_guard<std::mutex> hold(m_lock);
    ++m_progress.done;
    if (entry.status != EScanStatus::kOk) ++m_progress.failures;
    if (m_finished) m_finished(entry, m_progress);
}

void CScanPool::FinishWhenEnded(std::unique_ptr<SCrashingServer> crashing, SPluginEntry entry,
                                std::vector<std::string> lines, bool record) {
    ++m_busy;
    auto finish = [this, crashing = std::move(crashing), entry = std::move(entry), lines = std::move(lines),
                   record]() mutable {
        DWORD exitCode = 0;
        const bool exited = crashing->server->WaitForExit(kDumpWaitMs, exitCode);
        if (!exited) crashing->server->Terminate();
        const std::vector<std::string> rest = crashing->server->TakeLines();
        lines.insert(lines.end(), rest.begin(), rest.end());
        const std::wstring dump = NewDumpIn(crashing->dumpFolder, crashing->dumpsBefore);
        JudgeCrash(lines, exited, exitCode, dump, dump.empty() ? SCrashDescription() : DescribeCrashFile(dump), entry);
        crashing->server.reset();
        if (record) {
            {
                std::lock_guard<std::mutex> hold(m_lock);
                m_results.push_back(entry);
            }
            Finish(entry);
        }
        --m_busy;
    };
    std::lock_guard<std::mutex> hold(m_lock);
    m_enders.emplace_back(std::move(finish));
}

void CScanPool::CountServerStart() {
    std::lock_guard<std::mutex> hold(m_lock);
    ++m_progress.serversStarted;
}

}  // namespace heliodrum
