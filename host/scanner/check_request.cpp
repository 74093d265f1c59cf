#include "host/scanner/check_request.h"

#include <algorithm>

#include "host/answers/answer_lines.h"
#include "host/answers/module_conduct.h"
#include "host/crashes/crash_description.h"
#include "host/files_and_texts/path_parts.h"
#include "host/files_and_texts/utf8_text.h"
#include "host/scanner/request_outcome.h"
#include "host/servers/answer_verdict.h"
#include "host/servers/check_verdict.h"
#include "host/answers/check_answer.h"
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

// How often a check's lines are looked at for the start of its editor stage.
constexpr ULONGLONG kStageLookMs = 100;

ULONGLONG Milliseconds(double seconds) { return static_cast<ULONGLONG>(seconds * 1000.0 + 0.5); }

// Whether the lines so far hold the progress line of the editor stage.
bool EditorStageBegun(const std::vector<std::string>& lines) {
    const std::string stageLine = std::string(pipe_protocol::kTagInfo) + pipe_protocol::kTagSeparator +
                                  pipe_protocol::kCheckStage + pipe_protocol::kStageEditor;
    for (const std::string& line : lines)
        if (line == stageLine) return true;
    return false;
}

// Letters, digits and a few marks of a name, the rest as "_": the picture's
// file name is read by people and must be a file name anywhere.
std::wstring FileNamePart(const std::wstring& text, size_t most) {
    std::wstring part;
    for (wchar_t c : text) {
        if (part.size() == most) break;
        const bool plain = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') ||
                           c == L'-' || c == L'.' || c == L'_';
        part += plain ? c : L'_';
    }
    return part;
}

}  // namespace

std::wstring EditorPicturePath(const std::wstring& folder, const std::wstring& modulePath, bool isSubPlugin,
                               const std::string& subId) {
    // FNV-1a over the folded path and the id: the same plug-in gets the same
    // name scan after scan, so a new picture takes the old one's place
    uint32_t hash = 2166136261u;
    const std::string key = ToUtf8(FoldCase(modulePath)) + (isSubPlugin ? ">" + subId : std::string());
    for (unsigned char byte : key) hash = (hash ^ byte) * 16777619u;
    wchar_t hex[9];
    swprintf(hex, 9, L"%08x", static_cast<unsigned>(hash));
    std::wstring name = FileNamePart(FileNameOf(modulePath), 80);
    if (isSubPlugin) name += L"-" + FileNamePart(FromUtf8(subId), 40);
    return folder + L"\\" + name + L"-" + hex + L".png";
}

SCheckAsked AskCheck(std::unique_ptr<CServerSlot>& server, const std::string& line, const SCheckTimes& times,
                     const std::wstring& hangFolder, const std::wstring& modulePath) {
    SCheckAsked asked;
    std::vector<std::string> lines;
    const ULONGLONG start = GetTickCount64();
    ULONGLONG deadline = start + Milliseconds(times.seconds);
    double timeoutSeconds = times.seconds;
    EAskEnd end = EAskEnd::kCrashed;
    if (server->Send(line)) {
        // the editor's own time runs from its stage's first line on
        bool editor = false;
        for (;;) {
            const bool looking = times.editorSeconds > 0 && !editor;
            end = server->Collect(lines, deadline, looking ? GetTickCount64() + kStageLookMs : ~0ull);
            if (end != EAskEnd::kSlow) break;
            if (EditorStageBegun(lines)) {
                editor = true;
                deadline = GetTickCount64() + Milliseconds(times.editorSeconds);
                timeoutSeconds = times.editorSeconds;
            }
        }
    }
    // until the answer, the timeout or the crash was seen: not the hung
    // server's diagnosis, nor the crashed one's dump
    const double seconds = static_cast<double>(GetTickCount64() - start) / 1000.0;
    switch (end) {
        case EAskEnd::kAnswered: {
            std::string problem;
            if (AnswerBelongsTo(lines, line, problem)) {
                asked.check = JudgeCheckAnswer(lines);
                // its module stays loaded under threads that still run: the
                // next plug-in is never checked beside them
                const SAnswerLines sorted = SplitAnswerLines(lines);
                asked.leftBehind = LeftBehindInWords(sorted.warn);
                if (LeavesServerSpent(sorted.warn, sorted.info)) {
                    server->Stop();
                    asked.serverGone = "threads left";
                }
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
                                          HangFileName(modulePath, server->ProcessId()), CheckAudioThreadOf(lines));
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
    // the programs a check's instances started, whatever became of it: its
    // entry's own programs are its scan's, so they are said among what the
    // check left, which a new check's replace
    const SProgramsStarted programs = ProgramsStarted(SplitAnswerLines(lines).warn);
    const std::string started = ProgramsInWords(programs.names, programs.count);
    if (!started.empty()) asked.leftBehind.push_back(started);
    return asked;
}

void CheckEntryOn(const SCheckAsker& asker, const SModuleFile& module, std::unique_ptr<CServerSlot>& server,
                  SPluginEntry& entry) {
    const SPoolOptions& options = asker.pool.Options();
    std::wstring picture;
    if (!options.pictureFolder.empty()) {
        picture = EditorPicturePath(options.pictureFolder, module.path, entry.isSubPlugin, entry.subId);
        // the server writes the picture; an old one must not stand for a new check's
        CreateDirectoryW(options.pictureFolder.c_str(), nullptr);
        DeleteFileW(picture.c_str());
    }
    std::string line = CheckRequestLine(module.LoadPath(), entry.isSubPlugin, entry.subId, picture);
    if (line.empty() && !picture.empty()) {
        // a path too long for the picture's sake: checked without it
        picture.clear();
        line = CheckRequestLine(module.LoadPath(), entry.isSubPlugin, entry.subId);
    }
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
    SCheckTimes times;
    times.seconds = options.checkTimeoutSeconds;
    times.editorSeconds = picture.empty() ? 0 : options.editorTimeoutSeconds;
    SCheckAsked asked = AskCheck(server, line, times, asker.hangFolder, module.path);
    // the picture the server says it kept is the one asked for, or none
    if (asked.check.picture != ToUtf8(picture)) {
        asked.check.picture.clear();
        asked.check.editorWidth = asked.check.editorHeight = 0;
    }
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
    // what its check left is told apart from what its scan left (a check
    // makes several instances), and a new check's replaces an earlier one's
    const std::string checked = kLeftWhenChecked;
    entry.leftBehind.erase(std::remove_if(entry.leftBehind.begin(), entry.leftBehind.end(),
                                          [&checked](const std::string& left) {
                                              return left.compare(0, checked.size(), checked) == 0;
                                          }),
                           entry.leftBehind.end());
    for (const std::string& left : asked.leftBehind) entry.leftBehind.push_back(checked + left);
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
