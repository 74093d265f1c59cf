#include "host/servers/server_slot.h"

#include "host/answers/answer_lines.h"
#include "host/files_and_texts/hex_text.h"
#include "host/servers/dump_files.h"
#include "host/servers/process_memory.h"
#include "host/servers/server_identity.h"
#include "toolkit/pipe_protocol.h"

namespace heliodrum {

namespace {

DWORD Milliseconds(double seconds) { return static_cast<DWORD>(seconds * 1000.0 + 0.5); }

DWORD Left(ULONGLONG until) {
    const ULONGLONG now = GetTickCount64();
    return now < until ? static_cast<DWORD>(until - now) : 0;
}

// The codes of a process that cannot be made from the file given, however
// often it is asked.
bool IsLastingStartError(DWORD code) {
    switch (code) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_BAD_EXE_FORMAT:
        case ERROR_EXE_MACHINE_TYPE_MISMATCH:
        case ERROR_ACCESS_DISABLED_BY_POLICY:
        case ERROR_DIRECTORY:
            return true;
        default: return false;
    }
}

}  // namespace

std::unique_ptr<CServerSlot> StartTrying(const ServerStarter& start, SSlotLaunch launch, int tries, std::string& error,
                                         const std::function<void(int, SSlotLaunch&)>& before) {
    if (tries > kMostStartTries) tries = kMostStartTries;
    for (int attempt = 1; attempt <= tries; ++attempt) {
        if (attempt > 1) Sleep(kStartRetryWaitsMs[attempt - 2]);
        if (before) before(attempt, launch);
        bool lasting = true;
        std::unique_ptr<CServerSlot> server = start(launch, error, lasting);
        if (server) return server;
        if (lasting || attempt == tries) {
            if (attempt > 1) error += " (" + std::to_string(attempt) + " tries)";
            return nullptr;
        }
    }
    return nullptr;
}

std::string ExpectedBanner(EModuleKind kind) {
    return std::string(pipe_protocol::kTagInfo) + pipe_protocol::kTagSeparator + pipe_protocol::kBannerStart +
           ArchitectureName(kind) + pipe_protocol::kBannerEnd;
}

std::unique_ptr<CServerSlot> CServerSlot::Start(const SSlotLaunch& launch, std::string& error, bool* lasting) {
    bool ignored = false;
    bool& settled = lasting ? *lasting : ignored;
    settled = true;
    if (launch.executable.empty()) {
        error = "no server given for this architecture";
        return nullptr;
    }
    if (!CheckServerIdentity(launch.executable, launch.kind, error)) return nullptr;
    std::unique_ptr<CServerSlot> slot(new CServerSlot());
    slot->m_kind = launch.kind;
    slot->m_memoryLimit = launch.memoryLimitBytes;
    slot->m_dumpFolder = launch.dumpFolder;
    SServerLaunch process;
    process.executable = launch.executable;
    if (!launch.dumpFolder.empty()) {
        // each server a folder of its own: dump names carry the time to the
        // second, so two crashes within one second would otherwise share a name
        CreateDirectoryW(launch.dumpFolder.c_str(), nullptr);
        process.dumpFolder = launch.dumpFolder;
        slot->m_dumpsBefore = ListDumpFiles(launch.dumpFolder);
        slot->m_dumpWatch.Reset(
            FindFirstChangeNotificationW(launch.dumpFolder.c_str(), FALSE, FILE_NOTIFY_CHANGE_FILE_NAME));
    }
    process.job = launch.job;
    DWORD systemError = 0;
    if (!slot->m_process.Start(process, error, &systemError)) {
        settled = IsLastingStartError(systemError);
        return nullptr;
    }
    const EAnswerEnd end = slot->m_process.ReadAnswer(slot->m_banner, Milliseconds(launch.startSeconds));
    if (end != EAnswerEnd::kPrompt) {
        settled = false;
        DWORD exitCode = 0;
        if (end == EAnswerEnd::kTimeout) {
            error = "no prompt after its start";
        } else if (slot->m_process.WaitForExit(5000, exitCode)) {
            error = "it ended at its start (exit code " +
                    (exitCode < 0x10000 ? std::to_string(exitCode) : HexText(exitCode, 8)) + ")";
        } else {
            error = "it ended at its start";
        }
        slot->m_process.Terminate();
        return nullptr;
    }
    // a program that prompts like a server but names another architecture
    // (or none) would read the other architecture's modules or none at all
    const std::string expected = ExpectedBanner(launch.kind);
    if (slot->m_banner.empty() || slot->m_banner.front() != expected) {
        error = "it is not a scan server for " + std::string(ArchitectureName(launch.kind)) + " plug-ins: its first line is '" +
                (slot->m_banner.empty() ? std::string() : slot->m_banner.front()) + "', not '" + expected + "'";
        slot->m_process.Terminate();
        return nullptr;
    }
    return slot;
}

CServerSlot::~CServerSlot() = default;

bool CServerSlot::Send(const std::string& line) { return m_process.Write(line + "\n"); }

EAskEnd CServerSlot::Collect(std::vector<std::string>& lines, ULONGLONG deadline, ULONGLONG patience) {
    const ULONGLONG until = patience < deadline ? patience : deadline;
    for (;;) {
        // a crashing server writes its dump before its pipe breaks: the watch
        // on its dump folder tells at the dump's first byte; a server with a
        // memory limit is looked at between slices of the wait
        const DWORD wait = m_memoryLimit && Left(until) > kMemoryLookMs ? kMemoryLookMs : Left(until);
        const EAnswerEnd end = m_process.ReadAnswer(lines, wait, m_dumpWatch ? m_dumpWatch.Get() : nullptr);
        if (end == EAnswerEnd::kTimeout && m_memoryLimit && NewDump().empty() &&
            ProcessMemoryBytes(m_process.ProcessHandle()) > m_memoryLimit)
            return EAskEnd::kOverMemory;
        switch (end) {
            case EAnswerEnd::kWoken:
                FindNextChangeNotification(m_dumpWatch.Get());
                if (!NewDump().empty()) return EAskEnd::kCrashed;
                continue;  // some other file came and went
            case EAnswerEnd::kPrompt:
                // the prompt can only follow a whole report; a prompt's text
                // before that is the tail of a plug-in's text that held a line feed
                if (AnswerIsComplete(lines)) return EAskEnd::kAnswered;
                lines.push_back(pipe_protocol::kPromptLine);
                continue;
            case EAnswerEnd::kClosed: return EAskEnd::kCrashed;
            case EAnswerEnd::kTimeout:
                // a dump under way means the server is crashing, not hanging,
                // and the crash is what to report
                if (!NewDump().empty()) return EAskEnd::kCrashed;
                {
                    const ULONGLONG now = GetTickCount64();
                    if (now >= deadline) return EAskEnd::kTimedOut;
                    if (now >= patience) return EAskEnd::kSlow;
                }
                // a wait may end a tick before the tick count gets there (a
                // caller that gave no patience must never hear "slow"), and a
                // slice of it ends before either
                continue;
        }
    }
}

EAskEnd CServerSlot::Ask(const std::string& line, std::vector<std::string>& lines, DWORD timeoutMs) {
    if (!Send(line)) return EAskEnd::kCrashed;
    return Collect(lines, GetTickCount64() + timeoutMs);
}

SServerEnd CServerSlot::WaitForEnd(DWORD timeoutMs) {
    SServerEnd end;
    end.exited = m_process.WaitForExit(timeoutMs, end.exitCode);
    if (!end.exited) m_process.Terminate();
    end.lines = m_process.TakeLines();
    end.dump = NewDump();
    return end;
}

std::vector<std::string> CServerSlot::Retire() {
    m_process.Terminate();
    return m_process.TakeLines();
}

void CServerSlot::Stop(DWORD timeoutMs) {
    m_process.CloseInput();
    DWORD exitCode = 0;
    if (!m_process.WaitForExit(timeoutMs, exitCode)) m_process.Terminate();
}

std::wstring CServerSlot::NewDump() const {
    for (const std::wstring& dump : ListDumpFiles(m_dumpFolder))
        if (!m_dumpsBefore.count(dump)) return dump;
    return std::wstring();
}

}  // namespace heliodrum
