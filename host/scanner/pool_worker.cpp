#include "host/scanner/pool_worker.h"

#include <cwchar>

#include "host/answers/answer_lines.h"
#include "host/list/module_info.h"
#include "host/list/scan_plan.h"
#include "host/scanner/check_request.h"
#include "host/scanner/sub_plugin_outcomes.h"
#include "host/servers/answer_verdict.h"
#include "host/files_and_texts/path_parts.h"
#include "host/files_and_texts/utf8_text.h"
#include "toolkit/pipe_protocol.h"

namespace heliodrum {

namespace {

DWORD Milliseconds(double seconds) { return static_cast<DWORD>(seconds * 1000.0 + 0.5); }

// After this many sub-plug-ins of one module in a row timed out or crashed,
// the rest are not asked for: a shell whose sub-plug-ins fail alike would
// otherwise cost a timeout each, tens of thousands of times over.
constexpr int kMostFailuresInARow = 3;

}  // namespace

uint64_t CPoolWorker::MemoryLimitFor(EModuleKind kind) const {
    const SPoolOptions& options = m_pool.Options();
    return kind == EModuleKind::kX86 ? options.memoryLimitX86Bytes : options.memoryLimitX64Bytes;
}

struct CPoolWorker::SRequest {
    SPluginEntry entry;
    // The pool completes it in the background and hands the entry to `done`:
    // its server crashed, or it was slow and the worker went on.
    bool completesLater = false;
    SUnfinishedRequest unfinished;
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
    SModuleWork work;
    while (m_pool.TakeWork(m_server ? m_server->Kind() : EModuleKind::kX64, work)) {
        if (work.continuation)
            work.entries->Close(AskSubPlugins(work.module, work.parent, work.entries, false, work.keptChecks));
        else if (work.checkOnly)
            CheckModule(work);
        else
            ScanModule(work);
    }
    StopServer("finished");
    m_pool.SetCurrent(m_index, std::string());
}

void CPoolWorker::ScanModule(const SModuleWork& work) {
    const SModuleFile& module = work.module;
    const TKeptChecks& kept = work.keptChecks;
    IPoolWork& pool = m_pool;
    auto entries = std::make_shared<CModuleEntries>(
        [&pool](std::vector<SPluginEntry> all, bool whole) { pool.Record(std::move(all), whole); });
    std::vector<SPluginEntry> listed;
    if (m_pool.Options().trustModuleInfo && ListFromModuleInfo(module, listed)) {
        m_pool.AddRequests(listed.size() - 1);
        for (SPluginEntry& entry : listed) {
            if (m_pool.Stopped()) {
                entries->Close(false);
                return;
            }
            // listed unloaded, but checked as any plug-in is when checks are asked for
            GiveCheck(module, kept, entry);
            m_pool.Finish(entry);
            entries->Add(std::move(entry));
        }
        entries->Close(true);
        return;
    }
    SRequest asked = Request(module, ERequestKind::kModule, SSubPluginRef());
    if (asked.completesLater) {
        // the module's own answer decides what follows, in the background:
        // a crash names nothing more; a slow answer may name sub-plug-ins,
        // which the next worker free asks for
        const size_t place = entries->Reserve();
        asked.unfinished.afterAnswer = CheckInBackground(module, kept);
        m_pool.CompleteInBackground(std::move(asked.unfinished), [&pool, module, entries, place, kept](SPluginEntry entry) {
            if (module.format == EModuleFormat::kVst3 && entry.hasReport) CompareWithModuleInfo(module, entry);
            pool.Finish(entry);
            SModuleWork rest;
            if (entry.hasReport && !entry.subPlugins.empty()) {
                rest.module = module;
                rest.continuation = true;
                rest.parent = entry;
                rest.entries = entries;
                rest.keptChecks = kept;
            }
            entries->Fill(place, std::move(entry));
            if (rest.continuation)
                pool.Continue(std::move(rest));
            else
                entries->Close(true);
        });
        return;
    }
    if (module.format == EModuleFormat::kVst3) CompareWithModuleInfo(module, asked.entry);
    GiveCheck(module, kept, asked.entry);
    const SPluginEntry parent = asked.entry;
    m_pool.Finish(asked.entry);
    entries->Add(std::move(asked.entry));
    entries->Close(!parent.hasReport || parent.subPlugins.empty() ||
                   AskSubPlugins(module, parent, entries, true, kept));
}

void CPoolWorker::CheckModule(const SModuleWork& work) {
    IPoolWork& pool = m_pool;
    auto entries = std::make_shared<CModuleEntries>(
        [&pool](std::vector<SPluginEntry> all, bool whole) { pool.Record(std::move(all), whole); });
    // the pool counted the module as one request; each of its entries is one
    if (work.listed.size() > 1) m_pool.AddRequests(work.listed.size() - 1);
    DWORD primedOn = 0;  // the server that loaded a VST 2 shell by its own path
    for (SPluginEntry entry : work.listed) {
        if (m_pool.Stopped()) {
            // left as the list has it; the next scan that asks for checks owes them still
            entries->Close(false);
            return;
        }
        if (OwesNewCheck(m_pool, work.keptChecks, entry)) {
            // a shell's sub-plug-in is checked on a server that has listed the
            // shell's plug-ins, as one checked right after its scan is
            if (entry.isSubPlugin && entry.format == EModuleFormat::kVst2 &&
                (!m_server || m_server->ProcessId() != primedOn)) {
                SRequest prime = Request(work.module, ERequestKind::kShellPrime, SSubPluginRef());
                if (prime.completesLater) m_pool.CompleteInBackground(std::move(prime.unfinished), [](SPluginEntry) {});
                primedOn = m_server ? m_server->ProcessId() : 0;
            }
            CheckOwed(work.module, entry);
        }
        m_pool.Finish(entry);
        entries->Add(std::move(entry));
    }
    entries->Close(true);
}

void CPoolWorker::GiveCheck(const SModuleFile& module, const TKeptChecks& kept, SPluginEntry& entry) {
    if (OwesNewCheck(m_pool, kept, entry)) CheckOwed(module, entry);
}

void CPoolWorker::CheckOwed(const SModuleFile& module, SPluginEntry& entry) {
    // a plug-in still running in the server wrote lines since its answer: a
    // fresh server checks it (and loads its module for that)
    if (m_server && m_server->HasStrayLines()) RetireServer("stray lines");
    std::string error;
    if (!EnsureServer(module.kind, error)) {
        TellCheckWithoutServer(m_pool, m_index, entry, "the " + entry.architecture + " server could not be started: " + error);
        return;
    }
    CheckEntryOn(SCheckAsker{m_pool, m_index, m_folder, true}, module, m_server, entry);
}

std::function<void(std::unique_ptr<CServerSlot>&, SPluginEntry&)> CPoolWorker::CheckInBackground(
    const SModuleFile& module, const TKeptChecks& kept) {
    IPoolWork& pool = m_pool;
    const SCheckAsker asker{m_pool, m_index, m_folder, false};
    return [&pool, asker, module, kept](std::unique_ptr<CServerSlot>& server, SPluginEntry& entry) {
        if (!OwesNewCheck(pool, kept, entry)) return;
        if (server->HasStrayLines()) {
            TellCheckWithoutServer(pool, asker.worker, entry,
                                   "the server that scanned it wrote lines after its answer, so it was not asked "
                                   "to check it: a plug-in still runs there");
            return;
        }
        CheckEntryOn(asker, module, server, entry);
    };
}

bool CPoolWorker::AskSubPlugins(const SModuleFile& module, const SPluginEntry& parent,
                                const std::shared_ptr<CModuleEntries>& entries, bool answeredHere,
                                const TKeptChecks& kept) {
    m_pool.AddRequests(parent.subPlugins.size());
    bool primeFailed = false;
    const auto outcomes = std::make_shared<CSubPluginOutcomes>(kMostFailuresInARow);
    bool failingAlike = false;
    for (const SSubPluginRef& ref : parent.subPlugins) {
        if (m_pool.Stopped()) return false;
        failingAlike = failingAlike || outcomes->LastFailedAlike([this]() { return m_pool.Stopped(); });
        if (failingAlike) {
            SPluginEntry skipped = ModuleEntry(module);
            skipped.isSubPlugin = true;
            skipped.subId = ref.id;
            skipped.subName = ref.name;
            skipped.status = EScanStatus::kSkipped;
            skipped.reason = "not scanned: " + std::to_string(kMostFailuresInARow) +
                             " sub-plug-ins of the same module in a row timed out or crashed before it (a scan "
                             "with --retry-failed asks for it again)";
            m_pool.Finish(skipped);
            entries->Add(std::move(skipped));
            continue;
        }
        // a fresh server (the last one hung or died on a sub-plug-in, or the
        // module was answered on another) loads a VST 2 shell once by its own
        // path, so the remaining sub-plug-ins find it loaded as before; the
        // other formats load their module on a sub-plug-in's request themselves
        if ((!m_server || !answeredHere) && !primeFailed && module.format == EModuleFormat::kVst2) {
            SRequest prime = Request(module, ERequestKind::kShellPrime, SSubPluginRef());
            const EScanStatus status = prime.entry.status;
            primeFailed = !prime.completesLater && status != EScanStatus::kOk && status != EScanStatus::kFailed;
            // a crashed or slow priming server is still seen to its end, its entry dropped
            if (prime.completesLater) m_pool.CompleteInBackground(std::move(prime.unfinished), [](SPluginEntry) {});
        }
        answeredHere = true;  // from here on a server in hand has loaded the module
        const size_t number = outcomes->Asked();
        SRequest sub = Request(module, ERequestKind::kSubPlugin, ref);
        if (!sub.completesLater) {
            if (parent.moduleBrowse) GiveModuleBrowse(*parent.moduleBrowse, sub.entry);
            outcomes->Settle(number, sub.entry.status);
            GiveCheck(module, kept, sub.entry);
            m_pool.Finish(sub.entry);
            entries->Add(std::move(sub.entry));
            continue;
        }
        // a crash is known now (asked again on a fresh server, it may still
        // settle as something else), a slow request's end only later
        if (sub.unfinished.end == EAskEnd::kCrashed) outcomes->Settle(number, EScanStatus::kCrashed);
        const size_t place = entries->Reserve();
        IPoolWork& pool = m_pool;
        sub.unfinished.afterAnswer = [check = CheckInBackground(module, kept), shared = parent.moduleBrowse](
                                         std::unique_ptr<CServerSlot>& server, SPluginEntry& entry) {
            if (shared) GiveModuleBrowse(*shared, entry);
            check(server, entry);
        };
        m_pool.CompleteInBackground(std::move(sub.unfinished), [&pool, entries, place, outcomes,
                                                                number](SPluginEntry entry) {
            outcomes->Settle(number, entry.status);
            pool.Finish(entry);
            entries->Fill(place, std::move(entry));
        });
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

    const std::string line = ScanRequestLine(module.LoadPath(), module.format, isSub, sub.id);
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
    // the request's time and its timeout run from its sending: a server's
    // start is not the plug-in's time
    ULONGLONG start = 0, deadline = 0;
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
        start = GetTickCount64();
        deadline = start + Milliseconds(m_pool.Options().timeoutSeconds);
        end = m_server->Send(line) ? EAskEnd::kSlow : EAskEnd::kCrashed;
        if (end == EAskEnd::kSlow) end = m_server->Collect(lines, deadline, GetTickCount64() + m_pool.PatienceMs());
        // a slow request goes on in the background while this worker goes on
        // with a fresh server, as long as the background has room for it
        if (end == EAskEnd::kSlow && !m_pool.MayWaitInBackground()) end = m_server->Collect(lines, deadline);
        if (end != EAskEnd::kAnswered || AnswerBelongsTo(lines, line, problem)) break;
        RetireServer("answer not its own");
    }
    m_pool.SetCurrent(m_index, std::string());
    if (end == EAskEnd::kAnswered) {
        entry.seconds = static_cast<double>(GetTickCount64() - start) / 1000.0;
        JudgeAnswer(lines, entry);
        if (entry.serverSpent) StopServer("threads left");
        if (!problem.empty()) {
            DropAnswer("its answer held lines the server did not write (" + problem +
                           "), twice: the plug-in writes into the server's answer pipe",
                       entry);
        }
        return request;
    }
    SUnfinishedRequest& unfinished = request.unfinished;
    unfinished.entry = entry;
    unfinished.lines = std::move(lines);
    unfinished.end = end;
    unfinished.line = line;
    unfinished.started = start;
    unfinished.deadline = deadline;
    unfinished.timeoutSeconds = m_pool.Options().timeoutSeconds;
    unfinished.memoryLimitBytes = MemoryLimitFor(module.kind);
    // the files go to the worker's folder, which no server dumps into
    unfinished.hangFolder = m_folder;
    unfinished.modulePath = module.path;
    unfinished.loadedFile = module.LoadPath();
    if (end == EAskEnd::kCrashed) {
        SSlotLaunch launch = LaunchFor(module.kind);
        if (!m_folder.empty()) launch.dumpFolder = m_folder + L"\\server-" + std::to_wstring(m_serversStarted) + L"-again";
        unfinished.freshServer = [launch, start = Starter()]() {
            std::string error;
            return StartTrying(start, launch, kMostStartTries, error);
        };
    }
    if (end == EAskEnd::kTimedOut || end == EAskEnd::kOverMemory) {
        TellRetired(end == EAskEnd::kTimedOut ? "hung" : "memory");
        unfinished.server = std::move(m_server);
        CompleteRequest(unfinished);
        request.entry = std::move(unfinished.entry);
        return request;
    }
    // a crash (whether the server has ended already or still writes its
    // dump), or a slow request: the pool waits for the rest, not this worker
    TellRetired(end == EAskEnd::kCrashed ? "crashed" : "slow");
    unfinished.server = std::move(m_server);
    request.completesLater = true;
    return request;
}

bool CPoolWorker::EnsureServer(EModuleKind kind, std::string& error) {
    if (m_server && m_server->Kind() == kind && m_server->IsRunning()) return true;
    StopServer(m_server && m_server->Kind() != kind ? "another architecture" : "ended");
    m_server = StartTrying(Starter(), LaunchFor(kind), m_startsFailing ? 1 : kMostStartTries, error,
                           [this](int, SSlotLaunch& launch) {
                               if (!m_folder.empty())
                                   launch.dumpFolder = m_folder + L"\\server-" + std::to_wstring(++m_serversStarted);
                           });
    m_startsFailing = !m_server;
    if (!m_server) return false;
    SPoolEvent started;
    started.kind = SPoolEvent::EKind::kServerStarted;
    started.worker = m_index;
    started.serverProcessId = m_server->ProcessId();
    started.architecture = ArchitectureName(kind);
    m_pool.Tell(started);
    return true;
}

ServerStarter CPoolWorker::Starter() const {
    IPoolWork& pool = m_pool;
    const ServerStarter given = pool.Options().startServer;
    return [&pool, given](const SSlotLaunch& launch, std::string& error, bool& lasting) {
        const ULONGLONG started = GetTickCount64();
        std::unique_ptr<CServerSlot> server =
            given ? given(launch, error, lasting) : CServerSlot::Start(launch, error, &lasting);
        if (!launch.executable.empty()) pool.CountServerStart(static_cast<double>(GetTickCount64() - started) / 1000.0);
        return server;
    };
}

SSlotLaunch CPoolWorker::LaunchFor(EModuleKind kind) const {
    SSlotLaunch launch;
    launch.executable = kind == EModuleKind::kX86 ? m_pool.Options().serverX86 : m_pool.Options().serverX64;
    launch.kind = kind;
    launch.startSeconds = m_pool.Options().startSeconds;
    launch.memoryLimitBytes = MemoryLimitFor(kind);
    launch.job = m_pool.Job();
    return launch;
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
