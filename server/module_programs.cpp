#include "server/module_programs.h"

#include <windows.h>
#include <tlhelp32.h>

#include <cwchar>
#include <new>

#include "toolkit/format.h"
#include "toolkit/log_channel.h"
#include "toolkit/owned_vector.h"
#include "toolkit/pipe_protocol.h"

namespace {

// How long programs asked to close may take before they are ended.
constexpr DWORD kCloseGraceMs = 1000;
// A module that starts more than this many programs has its first ones
// named; every one of them is ended all the same.
constexpr int32_t kMostNamedPrograms = 32;

// A process, told apart from a later one with the same id by when it began.
struct SProgram {
    DWORD id = 0;
    DWORD parentId = 0;
    FILETIME created = {};
    wchar_t name[MAX_PATH] = {};
};

bool Same(const SProgram& a, const SProgram& b) {
    return a.id == b.id && CompareFileTime(&a.created, &b.created) == 0;
}

using CPrograms = CVector<SProgram*, SOwnedPtr, SProgram*>;

bool Holds(const CPrograms& programs, const SProgram& program) {
    for (int32_t i = 0; i < programs.GetCount(); ++i)
        if (programs[i] && Same(*programs[i], program)) return true;
    return false;
}

// Whether a process runs a program of the system's own: Wine starts its
// desktop and its services from whichever process first needs them, a
// server among them, and they must outlive every module.
bool IsSystemProgram(HANDLE process) {
    wchar_t windows[MAX_PATH];
    const UINT folderLength = GetWindowsDirectoryW(windows, MAX_PATH);
    wchar_t image[MAX_PATH];
    DWORD imageLength = MAX_PATH;
    if (folderLength == 0 || folderLength >= MAX_PATH || !QueryFullProcessImageNameW(process, 0, image, &imageLength))
        return false;
    return imageLength > folderLength && _wcsnicmp(image, windows, folderLength) == 0 &&
           (image[folderLength] == L'\\' || image[folderLength] == L'/');
}

// This process's children and theirs, as they run now.
void TakeDescendants(CPrograms& descendants) {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return;
    CPrograms all;
    PROCESSENTRY32W entry;
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        auto* program = new (std::nothrow) SProgram;
        if (!program) break;
        program->id = entry.th32ProcessID;
        program->parentId = entry.th32ParentProcessID;
        lstrcpynW(program->name, entry.szExeFile, MAX_PATH);
        if (!all.Add(program)) delete program;
    }
    CloseHandle(snapshot);
    // the family grows from this process down, a generation per pass
    DWORD parents[1024];
    int32_t parentCount = 1;
    parents[0] = GetCurrentProcessId();
    for (int32_t done = 0; done < parentCount; ++done) {
        for (int32_t i = 0; i < all.GetCount(); ++i) {
            SProgram* program = all[i];
            if (!program || program->parentId != parents[done] || program->id == parents[done]) continue;
            const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, program->id);
            if (!process) continue;
            if (IsSystemProgram(process)) {
                CloseHandle(process);
                continue;
            }
            // a program still starting may not tell its times yet; it is one
            // of the family all the same, and is told apart by its id alone
            FILETIME exited, kernel, user;
            if (!GetProcessTimes(process, &program->created, &exited, &kernel, &user)) program->created = {};
            CloseHandle(process);
            all[i] = nullptr;
            if (!descendants.Add(program)) delete program;
            if (parentCount < static_cast<int32_t>(sizeof parents / sizeof parents[0]))
                parents[parentCount++] = program->id;
        }
    }
}

CPrograms* g_before = nullptr;    // running before the last load
CPrograms* g_reported = nullptr;  // named since

// A job of the server's own, inside the host's: every program started from
// the server joins it, so one cheap question tells whether there is any
// (a process list costs about a millisecond under Wine, more than a small
// module's whole scan can spare). Null where jobs do not nest: the list is
// then taken every time.
HANDLE OwnJob() {
    static HANDLE job = [] {
        HANDLE made = CreateJobObjectW(nullptr, nullptr);
        if (made && !AssignProcessToJobObject(made, GetCurrentProcess())) {
            CloseHandle(made);
            made = nullptr;
        }
        return made;
    }();
    return job;
}

// Whether the server may have programs of its own running: more processes
// in its job than itself, or no job to ask.
bool MayHavePrograms() {
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting;
    if (!OwnJob() || !QueryInformationJobObject(OwnJob(), JobObjectBasicAccountingInformation, &accounting,
                                                sizeof accounting, nullptr))
        return true;
    return accounting.ActiveProcesses > 1;
}

void Reset(CPrograms*& programs) {
    delete programs;
    programs = new (std::nothrow) CPrograms;
}

BOOL CALLBACK AskToClose(HWND window, LPARAM processId) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == static_cast<DWORD>(processId)) PostMessageW(window, WM_CLOSE, 0, 0);
    return TRUE;
}

}  // namespace

void NoteProgramsBeforeLoad() {
    Reset(g_before);
    Reset(g_reported);
    if (g_before && MayHavePrograms()) TakeDescendants(*g_before);
}

void ReportProgramsStarted() {
    if (!g_before || !g_reported || !MayHavePrograms()) return;
    CPrograms now;
    TakeDescendants(now);
    for (int32_t i = 0; i < now.GetCount(); ++i) {
        SProgram* program = now[i];
        if (!program || Holds(*g_before, *program) || Holds(*g_reported, *program)) continue;
        if (g_reported->GetCount() < kMostNamedPrograms)
            LogWarning(L"" PIPE_PROTOCOL_PROGRAM_STARTED "%s\n", program->name);
        now[i] = nullptr;
        if (!g_reported->Add(program)) delete program;
    }
}

int32_t EndProgramsSinceLoad() {
    if (!g_before || !MayHavePrograms()) return 0;
    CPrograms now;
    TakeDescendants(now);
    HANDLE processes[MAXIMUM_WAIT_OBJECTS];
    int32_t ended = 0;
    // in batches a wait can take: a module may have started a hundred
    for (int32_t start = 0; start < now.GetCount();) {
        DWORD count = 0;
        for (; start < now.GetCount() && count < MAXIMUM_WAIT_OBJECTS; ++start) {
            const SProgram* program = now[start];
            if (!program || Holds(*g_before, *program)) continue;
            const HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, program->id);
            if (!process) continue;
            EnumWindows(&AskToClose, static_cast<LPARAM>(program->id));
            processes[count++] = process;
        }
        if (count > 0) WaitForMultipleObjects(count, processes, TRUE, kCloseGraceMs);
        for (DWORD i = 0; i < count; ++i) {
            if (WaitForSingleObject(processes[i], 0) == WAIT_TIMEOUT) TerminateProcess(processes[i], 1);
            CloseHandle(processes[i]);
        }
        ended += static_cast<int32_t>(count);
    }
    Reset(g_reported);
    return ended;
}
