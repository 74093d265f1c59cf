#include "server/loader_faults.h"

#include <cstdio>
#include <cstring>

#include "crash/crash_dump.h"
#include "crash/dump_notes.h"
#include "toolkit/format.h"

namespace {

// The first fault the watch kept: only the server's thread writes it, while
// a watch lives, and reads it after the loader returned.
struct SKeptFault {
    DWORD threadId = 0;  // the watched thread; 0: no watch
    PVOID handler = nullptr;
    bool faulted = false;
    EXCEPTION_RECORD record;
    CONTEXT context;
    wchar_t moduleName[MAX_PATH];  // empty: outside any module
    uintptr_t moduleBase;
    DWORD moduleSize;
};

SKeptFault g_kept;

// Faults of the code itself, not exceptions raised to be caught (C++
// exceptions, debugger messages).
bool IsFault(DWORD code) {
    switch (code) {
        case EXCEPTION_ACCESS_VIOLATION:
        case EXCEPTION_ILLEGAL_INSTRUCTION:
        case EXCEPTION_PRIV_INSTRUCTION:
        case EXCEPTION_INT_DIVIDE_BY_ZERO:
        case EXCEPTION_STACK_OVERFLOW:
        case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
        case EXCEPTION_DATATYPE_MISALIGNMENT:
        case EXCEPTION_IN_PAGE_ERROR:
            return true;
        default:
            return false;
    }
}

const wchar_t* FaultName(DWORD code) {
    switch (code) {
        case EXCEPTION_ACCESS_VIOLATION: return L"access violation";
        case EXCEPTION_ILLEGAL_INSTRUCTION: return L"illegal instruction";
        case EXCEPTION_PRIV_INSTRUCTION: return L"privileged instruction";
        case EXCEPTION_INT_DIVIDE_BY_ZERO: return L"integer division by zero";
        case EXCEPTION_STACK_OVERFLOW: return L"stack overflow";
        case EXCEPTION_ARRAY_BOUNDS_EXCEEDED: return L"array bounds exceeded";
        case EXCEPTION_DATATYPE_MISALIGNMENT: return L"misaligned data";
        default: return L"in-page error";
    }
}

// Keeps the first fault on the watched thread, with its module while the
// loader still has it, and leaves the fault to whoever handles it.
LONG WINAPI KeepFault(EXCEPTION_POINTERS* exception) {
    if (g_kept.faulted || GetCurrentThreadId() != g_kept.threadId || !exception->ExceptionRecord ||
        !exception->ContextRecord || !IsFault(exception->ExceptionRecord->ExceptionCode))
        return EXCEPTION_CONTINUE_SEARCH;
    g_kept.faulted = true;
    g_kept.record = *exception->ExceptionRecord;
    g_kept.record.ExceptionRecord = nullptr;
    g_kept.context = *exception->ContextRecord;
    HMODULE module = nullptr;
    g_kept.moduleName[0] = 0;
    if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           static_cast<LPCWSTR>(exception->ExceptionRecord->ExceptionAddress), &module)) {
        wchar_t path[MAX_PATH];
        const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
        if (length > 0 && length < MAX_PATH) {
            const wchar_t* name = path;
            for (const wchar_t* at = path; *at; ++at)
                if (*at == L'\\' || *at == L'/') name = at + 1;
            lstrcpynW(g_kept.moduleName, name, MAX_PATH);
        }
        g_kept.moduleBase = reinterpret_cast<uintptr_t>(module);
        const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(module);
        const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(reinterpret_cast<const char*>(module) + dos->e_lfanew);
        g_kept.moduleSize = nt->OptionalHeader.SizeOfImage;
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

CLoaderFaultWatch::CLoaderFaultWatch() {
    g_kept.faulted = false;
    g_kept.threadId = GetCurrentThreadId();
    // first in line: the plug-in's own handlers and the loader's come after
    g_kept.handler = AddVectoredExceptionHandler(1, &KeepFault);
}

CLoaderFaultWatch::~CLoaderFaultWatch() {
    if (g_kept.handler) RemoveVectoredExceptionHandler(g_kept.handler);
    g_kept.handler = nullptr;
    g_kept.threadId = 0;
}

bool CLoaderFaultWatch::Faulted() const { return g_kept.faulted; }

CWideString CLoaderFaultWatch::Description() const {
    const uintptr_t address = reinterpret_cast<uintptr_t>(g_kept.record.ExceptionAddress);
    if (!g_kept.moduleName[0])
        return Format(L"%s at 0x%p outside any module", FaultName(g_kept.record.ExceptionCode),
                      reinterpret_cast<const void*>(address));
    return Format(L"%s at %s+0x%X", FaultName(g_kept.record.ExceptionCode), g_kept.moduleName,
                  static_cast<unsigned>(address - g_kept.moduleBase));
}

void CLoaderFaultWatch::CrashInStartupCode() const {
    char note[384];
    const int written =
        g_kept.moduleName[0]
            ? std::snprintf(note, sizeof note, "%s\n%s%ls 0x%llX 0x%lX", dump_notes::kStartupCode,
                            dump_notes::kUnloadedModule, g_kept.moduleName,
                            static_cast<unsigned long long>(g_kept.moduleBase),
                            static_cast<unsigned long>(g_kept.moduleSize))
            : std::snprintf(note, sizeof note, "%s", dump_notes::kStartupCode);
    NoteNextDump(written > 0 ? note : dump_notes::kStartupCode);
    SetCrashPlace(L"start-up code (DllMain)");
    EXCEPTION_RECORD record = g_kept.record;
    CONTEXT context = g_kept.context;
    EXCEPTION_POINTERS pointers = {&record, &context};
    CrashDumpFilter(&pointers);
    TerminateProcess(GetCurrentProcess(), kCrashExitCode);
    for (;;) Sleep(INFINITE);
}
