#include "server/module_threads.h"

#include <new>

#include "toolkit/format.h"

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

// ntdll's NtGetNextThread: the threads of one process, one handle at a time.
// A snapshot of the whole system's threads (toolhelp) costs 10 to 17 ms
// under Wine, taken twice per module: it made a scan of small modules four
// times slower; this walk costs a fraction of a millisecond.
using NtGetNextThreadFunction = LONG(WINAPI*)(HANDLE process, HANDLE thread, ACCESS_MASK access, ULONG attributes,
                                              ULONG flags, HANDLE* next);
constexpr ACCESS_MASK kThreadAccess = SYNCHRONIZE | THREAD_QUERY_INFORMATION;

// Hands each thread of this process to `visit`, which keeps the handle
// (true: it is the visitor's to close) or leaves it to be closed. False when
// the threads cannot be walked.
template <typename TVisit>
bool VisitThreads(TVisit visit) {
    static const auto next = reinterpret_cast<NtGetNextThreadFunction>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtGetNextThread")));
    if (!next) return false;
    HANDLE thread = nullptr;
    bool kept = false;
    for (;;) {
        HANDLE following = nullptr;
        const bool more = next(GetCurrentProcess(), thread, kThreadAccess, 0, 0, &following) >= 0;
        // the walk goes on from the handle before, so it is let go only now
        if (thread && !kept) CloseHandle(thread);
        if (!more) return true;
        thread = following;
        kept = visit(thread);
    }
}

}  // namespace

bool ThreadBeganSinceLoad(DWORD id) { return g_threadsBeforeLoad && !Holds(*g_threadsBeforeLoad, id); }

bool TakeThreadCensus(CThreadIds& ids) {
    bool complete = true;
    const bool listed = VisitThreads([&ids, &complete](HANDLE thread) {
        complete = complete && ids.Add(GetThreadId(thread));
        return false;
    });
    return listed && complete;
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
    if (!g_threadsBeforeLoad) return 0;
    CVector<HANDLE, SClosedThread, HANDLE> threads;
    const DWORD self = GetCurrentThreadId();
    const bool listed = VisitThreads([&threads, self](HANDLE thread) {
        const DWORD id = GetThreadId(thread);
        return id != self && !Holds(*g_threadsBeforeLoad, id) && threads.Add(thread);
    });
    if (!listed) return 0;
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
