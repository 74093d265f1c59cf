#include "host/scanner/pool_worker.h"

#include <cwchar>

#include "host/answers/answer_lines.h"
#include "host/list/module_info.h"
#include "host/list/scan_plan.h"
#include "host/servers/answer_verdict.h"
#include "host/path_parts.h"
#include "host/servers/hang_diagnosis.h"
#include "host/utf8_text.h"
#include "toolkit/pipe_protocol.h"

namespace heliodrum {

namespace {

DWORD Milliseconds(double seconds) { return static_cast<DWORD>(seconds * 1000.0 + 0.5); }

double SecondsSince(ULONGLONG startMs) { return static_cast<double>(GetTickCount64() - startMs) / 1000.0; }

// What a hung server's pictures and dump are named after: the module and the
// time, so that a later scan's hang never takes the files a kept entry names.
std::wstring HangFileName(const std::wstring& modulePath) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    wchar_t time[32];
    swprintf(time, 32, L"-%04u-%02u-%02u-%02u-%02u-%02u", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
             now.wSecond);
    return FileNameOf(modulePath) + time;
}

}  // namespace

struct CPoolWorker::SRequest {
    SPluginEntry entry;
    // A crash under way: the pool completes the entry when the server has
    // ended, and hands it to `done`.
    bool completesLater = false;
    std::unique_ptr<CServerSlot> crashed;
    std::vector<std::string> lines;
};

CPoolWorker::CPoolWorker(IPoolWork& pool, size_t index) : m_pool(pool), m_index(index) {
    const std::wstring& root = pool.Options().dumpFolder;
    if (!root.empty()) {
        CreateDirectoryW(root.c_str(), nullptr);
        m_folder = root + L"\\worker-" + std::to_wstring(index + 1);
        CreateDirectoryW(m_folder.c_str(), nullptr);
    }
}

void CPoolWorker::Run() {
    SModuleFile module;
    while (m_pool.TakeModule(m_server ? m_server->Kind() : EModuleKind::kX64, module)) ScanModule(module);
    StopServer("finished");
    m_pool.SetCurrent(m_index, std::string());
}

void CPoolWorker::ScanModule(const SModuleFile& module) {
    IPoolWork& pool = m_pool;
    auto entries = std::make_shared<CModuleEntries>(
        [&pool](std::vector<SPluginEntry> all, bool whole) { pool.Record(std::move(all), whole); });
    std::vector<SPluginEntry> listed;
    if (m_pool.Options().trustModuleInfo && ListFromModuleInfo(module, listed)) {
        m_pool.AddRequests(listed.size() - 1);
        for (SPluginEntry& entry : listed) {
            m_pool.Finish(entry);
            entries->Add(std::move(entry));
        }
        entries->Close(true);
        return;
    }
    entries->Close(ScanWithServer(module, entries));
}

bool CPoolWorker::ScanWithServer(const SModuleFile& module, const std::shared_ptr<CModuleEntries>& entries) {
    // Each request's entry goes to the module's entries: at once, or, after a
    // crash, when the pool has completed it.
    auto keep = [this, &entries](SRequest request) {
        if (!request.completesLater) {
            m_pool.Finish(request.entry);
            entries->Add(std::move(request.entry));
            return;
        }
        const size_t place = entries->Reserve();
        IPoolWork& pool = m_pool;
        m_pool.CompleteWhenEnded(std::move(request.crashed), std::move(request.entry), std::move(request.lines),
                                 [&pool, entries, place](SPluginEntry entry) {
                                     pool.Finish(entry);
                                     entries->Fill(place, std::move(entry));
                                 });
    };
    SRequest asked = Request(module, ERequestKind::kModule, SSubPluginRef());
    if (!asked.completesLater && module.format == EModuleFormat::kVst3) CompareWithModuleInfo(module, asked.entry);
    const SPluginEntry parent = asked.entry;
    keep(std::move(asked));
    // a crash names no sub-plug-ins
    if (!parent.hasReport || parent.subPlugins.empty()) return true;
    m_pool.AddRequests(parent.subPlugins.size());
    bool primeFailed = false;
    for (const SSubPluginRef& ref : parent.subPlugins) {
        if (m_pool.Stopped()) return false;
        // a fresh server (the last one hung or died on a sub-plug-in) loads a
        // VST 2 shell once by its own path, so the remaining sub-plug-ins find
        // it loaded as before; the other formats load their module on a
        // sub-plug-in's request themselves
        if (!m_server && !primeFailed && module.format == EModuleFormat::kVst2) {
            SRequest prime = Request(module, ERequestKind::kShellPrime, SSubPluginRef());
            const EScanStatus status = prime.entry.status;
            primeFailed = status != EScanStatus::kOk && status != EScanStatus::kFailed;
            // a crashed priming server is still waited for, its entry dropped
            if (prime.completesLater)
                m_pool.CompleteWhenEnded(std::move(prime.crashed), std::move(prime.entry), std::move(prime.lines),
                                         [](SPluginEntry) {});
        }
        keep(Request(module, ERequestKind::kSubPlugin, ref));
    }
    return true;
}

CPoolWorker::SRequest CPoolWorker::Request(const SModuleFile& module, ERequestKind kind, const SSubPluginRef& sub) {
    SRequest request;
    SPluginEntry& entry = request.entry;
    entry = ModuleEntry(module);
    const bool isSub = kind == ERequestKind::kSubPlugin;
    entry.isSubPlugin = isSub;
    entry.subId = sub.id;
    entry.subName = sub.name;

    const std::string line = RequestLine(module.LoadPath(), isSub, sub.id);
    if (line.empty()) {
        entry.status = EScanStatus::kError;
        entry.reason = "the path is too long for a request line";
        return request;
    }
    m_pool.SetCurrent(m_index, ToUtf8(FileNameOf(module.path)) +
                                   (isSub ? pipe_protocol::kSubIdSeparator + sub.id : std::string()));
    // Lines that came while no request was under way were written by a
    // plug-in still running in the server: its next answers cannot be
    // trusted, so a fresh server answers. An answer that is not exactly one
    // answer to this request is asked again on a fresh server too, so that one
    // plug-in never decides another's record.
    if (m_server && m_server->HasStrayLines()) RetireServer("stray lines");
    std::vector<std::string> lines;
    EAskEnd end = EAskEnd::kAnswered;
    std::string problem;
    const ULONGLONG start = GetTickCount64();
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::string error;
        if (!EnsureServer(module.kind, error)) {
            entry.status = EScanStatus::kError;
            entry.reason = "the " + entry.architecture + " server could not be started: " + error;
            m_pool.SetCurrent(m_index, std::string());
            return request;
        }
        lines.clear();
        problem.clear();
        SPoolEvent started;
        started.kind = SPoolEvent::EKind::kRequestStarted;
        started.worker = m_index;
        started.serverProcessId = m_server->ProcessId();
        started.architecture = entry.architecture;
        started.entry = &entry;
        m_pool.Tell(started);
        end = m_server->Ask(line, lines, Milliseconds(m_pool.Options().timeoutSeconds));
        if (end != EAskEnd::kAnswered || AnswerBelongsTo(lines, line, problem)) break;
        RetireServer("answer not its own");
    }
    entry.seconds = SecondsSince(start);
    m_pool.SetCurrent(m_index, std::string());
    if (end == EAskEnd::kAnswered && !problem.empty()) {
        JudgeAnswer(lines, entry);  // for its progress lines; its report is not to be trusted
        entry.hasReport = false;
        entry.subPlugins.clear();
        entry.status = EScanStatus::kError;
        entry.reason = "its answer held lines the server did not write (" + problem +
                       "), twice: the plug-in writes into the server's answer pipe";
        return request;
    }
    switch (end) {
        case EAskEnd::kAnswered: JudgeAnswer(lines, entry); break;
        case EAskEnd::kTimedOut:
        case EAskEnd::kSlow: {
            // what it shows and where it waits can only be seen while it runs;
            // the files go to the worker's folder, which no server dumps into
            SHangDiagnosis hang;
            const bool diagnosed = !m_folder.empty();
            if (diagnosed)
                hang = DiagnoseHungServer(m_server->ProcessId(), m_server->ProcessHandle(), m_folder,
                                          HangFileName(module.path));
            // whatever it wrote after the cut belongs to no request
            const std::vector<std::string> rest = RetireServer("hung");
            lines.insert(lines.end(), rest.begin(), rest.end());
            JudgeTimeout(lines, m_pool.Options().timeoutSeconds, diagnosed ? &hang : nullptr, entry);
            break;
        }
        case EAskEnd::kCrashed:
            // whether it has ended already or still writes its dump, the pool
            // waits for its end and reads the dump, not this worker
            entry.status = EScanStatus::kCrashed;
            request.completesLater = true;
            TellRetired("crashed");
            request.crashed = std::move(m_server);
            request.lines = std::move(lines);
            break;
    }
    return request;
}

bool CPoolWorker::EnsureServer(EModuleKind kind, std::string& error) {
    if (m_server && m_server->Kind() == kind && m_server->IsRunning()) return true;
    StopServer(m_server && m_server->Kind() != kind ? "another architecture" : "ended");
    SSlotLaunch launch;
    launch.executable = kind == EModuleKind::kX86 ? m_pool.Options().serverX86 : m_pool.Options().serverX64;
    launch.kind = kind;
    launch.startSeconds = m_pool.Options().startSeconds;
    launch.job = m_pool.Job();
    // a second try covers a start that failed for a passing reason
    for (int attempt = 0; attempt < 2 && !m_server; ++attempt) {
        if (!m_folder.empty()) launch.dumpFolder = m_folder + L"\\server-" + std::to_wstring(++m_serversStarted);
        m_server = CServerSlot::Start(launch, error);
        if (!launch.executable.empty()) m_pool.CountServerStart();
    }
    if (!m_server) return false;
    SPoolEvent started;
    started.kind = SPoolEvent::EKind::kServerStarted;
    started.worker = m_index;
    started.serverProcessId = m_server->ProcessId();
    started.architecture = ArchitectureName(kind);
    m_pool.Tell(started);
    return true;
}

void CPoolWorker::TellRetired(const char* why) {
    SPoolEvent retired;
    retired.kind = SPoolEvent::EKind::kServerRetired;
    retired.worker = m_index;
    retired.serverProcessId = m_server->ProcessId();
    retired.architecture = ArchitectureName(m_server->Kind());
    retired.why = why;
    m_pool.Tell(retired);
}

void CPoolWorker::StopServer(const char* why) {
    if (!m_server) return;
    TellRetired(why);
    m_server->Stop();
    m_server.reset();
}

std::vector<std::string> CPoolWorker::RetireServer(const char* why) {
    TellRetired(why);
    std::vector<std::string> rest = m_server->Retire();
    m_server.reset();
    return rest;
}

}  // namespace heliodrum
