#include "host/scanner/request_outcome.h"

#include <cwchar>

#include "host/answers/answer_lines.h"
#include "host/crashes/crash_description.h"
#include "host/files_and_texts/path_parts.h"
#include "host/files_and_texts/utf8_text.h"
#include "host/servers/answer_verdict.h"
#include "host/servers/hang_diagnosis.h"

namespace heliodrum {

std::wstring HangFileName(const std::wstring& modulePath, DWORD processId) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    wchar_t time[48];
    swprintf(time, 48, L"-%04u-%02u-%02u-%02u-%02u-%02u-%lu", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
             now.wSecond, static_cast<unsigned long>(processId));
    return FileNameOf(modulePath) + time;
}

bool CrashMayBeAnothers(const SCrashDescription& crash, const std::wstring& loadedFile) {
    return crash.readable && !crash.onMainThread && !crash.onAudioThread && FoldCase(FromUtf8(crash.module)) != FoldCase(FileNameOf(loadedFile));
}

namespace {

// Asks for the request once more on a fresh server, the entry judged from
// that answer alone. False when no server could be started.
bool AskAgainOnFreshServer(SUnfinishedRequest& crashed, const SPluginEntry& unjudged) {
    SUnfinishedRequest again;
    again.server = crashed.freshServer();
    if (!again.server) return false;
    again.entry = unjudged;
    again.line = crashed.line;
    again.timeoutSeconds = crashed.timeoutSeconds;
    again.memoryLimitBytes = crashed.memoryLimitBytes;
    again.hangFolder = crashed.hangFolder;
    again.modulePath = crashed.modulePath;
    again.loadedFile = crashed.loadedFile;
    again.afterAnswer = crashed.afterAnswer;
    again.started = GetTickCount64();
    again.deadline = again.started + static_cast<ULONGLONG>(crashed.timeoutSeconds * 1000.0 + 0.5);
    again.end = again.server->Send(again.line) ? EAskEnd::kSlow : EAskEnd::kCrashed;
    CompleteRequest(again);  // without a fresh server of its own: asked once more at most
    crashed.entry = std::move(again.entry);
    return true;
}

}  // namespace

void CompleteRequest(SUnfinishedRequest& request) {
    SPluginEntry& entry = request.entry;
    if (request.end == EAskEnd::kSlow) request.end = request.server->Collect(request.lines, request.deadline);
    // until the answer, the timeout or the crash was seen: not the hung
    // server's diagnosis, nor the crashed one's dump
    entry.seconds = static_cast<double>(GetTickCount64() - request.started) / 1000.0;
    switch (request.end) {
        case EAskEnd::kAnswered: {
            std::string problem;
            JudgeAnswer(request.lines, entry);
            if (!AnswerBelongsTo(request.lines, request.line, problem)) {
                DropAnswer("its answer held lines the server did not write (" + problem +
                               "): the plug-in writes into the server's answer pipe",
                           entry);
                request.server->Retire();
            } else {
                if (request.afterAnswer) request.afterAnswer(request.server, entry);
                // no worker takes this server back: it stops with its module
                if (request.server) request.server->Stop();
            }
            break;
        }
        case EAskEnd::kSlow:
        case EAskEnd::kTimedOut:
        case EAskEnd::kOverMemory: {
            // what it shows and where it waits can only be seen while it runs
            SHangDiagnosis hang;
            const bool diagnosed = !request.hangFolder.empty();
            if (diagnosed)
                hang = DiagnoseHungServer(request.server->ProcessId(), request.server->ProcessHandle(),
                                          request.hangFolder,
                                          HangFileName(request.modulePath, request.server->ProcessId()));
            // whatever it wrote after the cut belongs to no request
            const std::vector<std::string> rest = request.server->Retire();
            request.lines.insert(request.lines.end(), rest.begin(), rest.end());
            if (request.end == EAskEnd::kOverMemory)
                JudgeOverMemory(request.lines, request.memoryLimitBytes, diagnosed ? &hang : nullptr, entry);
            else
                JudgeTimeout(request.lines, request.timeoutSeconds, diagnosed ? &hang : nullptr, entry);
            break;
        }
        case EAskEnd::kCrashed: {
            const SServerEnd end = request.server->WaitForEnd(kDumpWaitMs);
            request.lines.insert(request.lines.end(), end.lines.begin(), end.lines.end());
            const SCrashDescription crash = end.dump.empty() ? SCrashDescription() : DescribeCrashFile(end.dump);
            // the entry as it was asked for, for asking again: only a crash that may be another's is
            const SPluginEntry unjudged = request.freshServer ? entry : SPluginEntry();
            JudgeCrash(request.lines, end.exited, end.exitCode, end.dump, crash, entry);
            if (request.freshServer && CrashMayBeAnothers(crash, request.loadedFile)) {
                const std::string first = entry.reason;
                request.server.reset();
                if (AskAgainOnFreshServer(request, unjudged))
                    request.entry.info.push_back("asked again on a fresh server: the first one crashed on "
                                                 "another thread, outside this module (" +
                                                 first + ")");
            }
            break;
        }
    }
    request.server.reset();
}

}  // namespace heliodrum
