#include "server/module_threads.h"

#include <tlhelp32.h>

#include <new>

#include "toolkit/format.h"
#include "toolkit/scoped_handle.h"

namespace {

// How long the threads left may take to end together before they count as
// left running: they are waited on, so a thread that ends sooner costs no more.
constexpr DWORD kThreadEndGraceMs = 250;
// How many of the threads left the warning line names by place.
constexpr int32_t kMostNamedThreads = 4;

// null when they could not be listed
CThreadIds* g_threadsBeforeLoad = nullptr;

// Thread handles, closed with the list that holds them.
struct SClosedThread {
    static void Destroy(HANDLE thread) { CloseHandle(thread); }
};

bool Holds(const CThreadIds& ids, DWORD id) {
    for (int32_t i = 0; i < ids.GetCount(); ++i)
        if (ids[i] == id) return true;
    return false;
}

// ntdll's NtQueryInformationThread, with the class that answers the address
// a thread was started at (ThreadQuerySetWin32StartAddress).
using NtQueryInformationThreadFunction = LONG(WINAPI*)(HANDLE thread, int informationClass, void* information,
                                                        ULONG length, ULONG* returned);
constexpr int kThreadStartAddressClass = 9;

const void* ThreadStartAddress(HANDLE thread) {
    static const auto query = reinterpret_cast<NtQueryInformationThreadFunction>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationThread")));
    void* start = nullptr;
    if (!query || query(thread, kThreadStartAddressClass, &start, sizeof start, nullptr) < 0) return nullptr;
    return start;
}

}  // namespace

bool TakeThreadCensus(CThreadIds& ids) {
    CScopedFileHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    if (!snapshot) return false;
    const DWORD self = GetCurrentProcessId();
    THREADENTRY32 thread;
    thread.dwSize = sizeof thread;
    for (BOOL more = Thread32First(snapshot.Get(), &thread); more; more = Thread32Next(snapshot.Get(), &thread))
        if (thread.th32OwnerProcessID == self && !ids.Add(thread.th32ThreadID)) return false;
    return true;
}

void NoteThreadsBeforeLoad() {
    delete g_threadsBeforeLoad;
    g_threadsBeforeLoad = new (std::nothrow) CThreadIds;
    if (g_threadsBeforeLoad && !TakeThreadCensus(*g_threadsBeforeLoad)) {
        delete g_threadsBeforeLoad;
        g_threadsBeforeLoad = nullptr;
    }
}

int32_t ThreadsLeftSinceLoad(CWideString& places) {
    CThreadIds now;
    if (!g_threadsBeforeLoad || !TakeThreadCensus(now)) return 0;
    CVector<HANDLE, SClosedThread, HANDLE> threads;
    const DWORD self = GetCurrentThreadId();
    for (int32_t i = 0; i < now.GetCount(); ++i) {
        if (now[i] == self || Holds(*g_threadsBeforeLoad, now[i])) continue;
        HANDLE thread = OpenThread(SYNCHRONIZE | THREAD_QUERY_INFORMATION, FALSE, now[i]);
        if (thread && !threads.Add(thread)) CloseHandle(thread);
    }
    // one deadline for all of them: they were told to stop at the same time
    const ULONGLONG deadline = GetTickCount64() + kThreadEndGraceMs;
    int32_t left = 0;
    for (int32_t i = 0; i < threads.GetCount(); ++i) {
        const ULONGLONG tick = GetTickCount64();
        const DWORD wait = tick < deadline ? static_cast<DWORD>(deadline - tick) : 0;
        if (WaitForSingleObject(threads[i], wait) == WAIT_OBJECT_0) continue;
        if (left < kMostNamedThreads) {
            const CWideString place = CodePlaceOf(ThreadStartAddress(threads[i]));
            places = left == 0 ? place : Format(L"%s, %s", places, place);
        } else if (left == kMostNamedThreads) {
            places = Format(L"%s, ...", places);
        }
        ++left;
    }
    return left;
}

CWideString CodePlaceOf(const void* address) {
    HMODULE module = nullptr;
    wchar_t path[MAX_PATH];
    if (address &&
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           static_cast<const wchar_t*>(address), &module) &&
        GetModuleFileNameW(module, path, MAX_PATH) > 0) {
        path[MAX_PATH - 1] = L'\0';
        const wchar_t* name = path;
        for (const wchar_t* c = path; *c; ++c)
            if (*c == L'\\' || *c == L'/') name = c + 1;
        const uintptr_t offset = reinterpret_cast<uintptr_t>(address) - reinterpret_cast<uintptr_t>(module);
        return Format(L"%s+0x%X", name, static_cast<unsigned>(offset));
    }
    return Format(L"%p", address);
}
