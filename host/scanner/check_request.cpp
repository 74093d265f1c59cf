#include "host/scanner/check_request.h"

#include "host/answers/answer_lines.h"
#include "host/crashes/crash_description.h"
#include "host/files_and_texts/path_parts.h"
#include "host/files_and_texts/utf8_text.h"
#include "host/scanner/request_outcome.h"
#include "host/servers/answer_verdict.h"
#include "host/servers/check_verdict.h"
#include "host/servers/hang_diagnosis.h"
#include "toolkit/pipe_protocol.h"

namespace heliodrum {

namespace {

SPoolEvent CheckEvent(SPoolEvent::EKind kind, size_t worker, DWORD serverProcessId, const SPluginEntry& entry) {
    SPoolEvent event;
    event.kind = kind;
    event.worker = worker;
    event.serverProcessId = serverProcessId;
    event.architecture = entry.architecture;
    event.entry = &entry;
    return event;
}

}  // namespace

SCheckAsked AskCheck(std::unique_ptr<CServerSlot>& server, const std::string& line, double timeoutSeconds,
                     const std::wstring& hangFolder, const std::wstring& modulePath) {
    SCheckAsked asked;
    std::vector<std::string> lines;
    const ULONGLONG start = GetTickCount64();
    const ULONGLONG deadline = start + static_cast<ULONGLONG>(timeoutSeconds * 1000.0 + 0.5);
    const EAskEnd end = server->Send(line) ? server->Collect(lines, deadline) : EAskEnd::kCrashed;
    // until the answer, the timeout or the crash was seen: not the hung
    // server's diagnosis, nor the crashed one's dump
    const double seconds = static_cast<double>(GetTickCount64() - start) / 1000.0;
    switch (end) {
        case EAskEnd::kAnswered: {
            std::string problem;
            if (AnswerBelongsTo(lines, line, problem)) {
                asked.check = JudgeCheckAnswer(lines);
                break;
            }
            asked.check = CheckError("its answer held lines the server did not write (" + problem +
                                     "): the plug-in writes into the server's answer pipe");
            server->Retire();
            asked.serverGone = "answer not its own";
            break;
        }
        case EAskEnd::kSlow:
        case EAskEnd::kTimedOut:
        case EAskEnd::kOverMemory: {
            // what it shows and where it waits can only be seen while it runs
            SHangDiagnosis hang;
            const bool diagnosed = !hangFolder.empty();
            if (diagnosed)
                hang = DiagnoseHungServer(server->ProcessId(), server->ProcessHandle(), hangFolder,
                                          HangFileName(modulePath, server->ProcessId()));
            const std::vector<std::string> rest = server->Retire();
            lines.insert(lines.end(), rest.begin(), rest.end());
            if (end == EAskEnd::kOverMemory) {
                asked.check = JudgeCheckOverMemory(lines, server->MemoryLimit(), diagnosed ? &hang : nullptr);
                asked.serverGone = "memory";
            } else {
                asked.check = JudgeCheckTimeout(lines, timeoutSeconds, diagnosed ? &hang : nullptr);
                asked.serverGone = "hung";
            }
            break;
        }
        case EAskEnd::kCrashed: {
            const SServerEnd ended = server->WaitForEnd(kDumpWaitMs);
            lines.insert(lines.end(), ended.lines.begin(), ended.lines.end());
            asked.check = JudgeCheckCrash(lines, ended.exited, ended.exitCode, ended.dump,
                                          ended.dump.empty() ? SCrashDescription() : DescribeCrashFile(ended.dump));
            asked.serverGone = "crashed";
            break;
        }
    }
    if (asked.serverGone) server.reset();
    asked.check.seconds = seconds;
    return asked;
}

void CheckEntryOn(const SCheckAsker& asker, const SModuleFile& module, std::unique_ptr<CServerSlot>& server,
                  SPluginEntry& entry) {
    const std::string line = CheckRequestLine(module.LoadPath(), entry.isSubPlugin, entry.subId);
    if (line.empty()) {
        TellCheckWithoutServer(asker.pool, asker.worker, entry, "the path is too long for a check request line");
        return;
    }
    const DWORD processId = server->ProcessId();
    const std::string architecture = ArchitectureName(server->Kind());
    asker.pool.Tell(CheckEvent(SPoolEvent::EKind::kCheckStarted, asker.worker, processId, entry));
    // what the worker is at, unless it has gone on to other work meanwhile
    if (asker.ownServer)
        asker.pool.SetCurrent(asker.worker, "check " + ToUtf8(FileNameOf(module.path)) +
                                                (entry.isSubPlugin ? pipe_protocol::kSubIdSeparator + entry.subId
                                                                   : std::string()));
    SCheckAsked asked = AskCheck(server, line, asker.pool.Options().checkTimeoutSeconds, asker.hangFolder, module.path);
    if (asker.ownServer) asker.pool.SetCurrent(asker.worker, std::string());
    if (asked.serverGone && asker.ownServer) {
        SPoolEvent retired;
        retired.kind = SPoolEvent::EKind::kServerRetired;
        retired.worker = asker.worker;
        retired.serverProcessId = processId;
        retired.architecture = architecture;
        retired.why = asked.serverGone;
        asker.pool.Tell(retired);
    }
    asked.check.madeThisScan = true;
    entry.check = std::move(asked.check);
    asker.pool.Tell(CheckEvent(SPoolEvent::EKind::kCheckFinished, asker.worker, processId, entry));
}

void TellCheckWithoutServer(IPoolWork& pool, size_t worker, SPluginEntry& entry, const std::string& reason) {
    entry.check = CheckError(reason);
    entry.check->madeThisScan = true;
    pool.Tell(CheckEvent(SPoolEvent::EKind::kCheckFinished, worker, 0, entry));
}

bool OwesNewCheck(const IPoolWork& pool, const TKeptChecks& kept, SPluginEntry& entry) {
    entry.check.reset();
    if (!IsCheckable(entry)) return false;
    if (const SPluginCheck* check = KeptCheckOf(kept, entry)) {
        entry.check = *check;
        return false;
    }
    // a stopped scan starts nothing new: the entry is saved without a check,
    // which the next scan that asks for checks owes it
    return pool.Options().check && !pool.Stopped();
}

}  // namespace heliodrum
