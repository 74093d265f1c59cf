#include "probe/check/realtime_watch.h"

#include <cstdio>
#include <cstring>

#include "toolkit/format.h"

namespace {

constexpr int32_t kFirstPlaceUnits = 200;
// Import slots patched at most: a module imports each watched function once
// or twice.
constexpr int32_t kMostPatched = 256;

struct SWatch {
    HMODULE module = nullptr;
    bool watched = false;  // the module's import table was read and patched
    uintptr_t base = 0;
    uintptr_t size = 0;
    DWORD thread = 0;
    volatile LONG inProcess = 0;
    const wchar_t* place = nullptr;
    int64_t counts[kRealtimeKinds] = {};
    const char* firstFunction[kRealtimeKinds] = {};
    uintptr_t firstCaller[kRealtimeKinds] = {};
    wchar_t firstPlace[kRealtimeKinds][kFirstPlaceUnits] = {};
};
SWatch g_watch;

struct SPatched {
    void** slot;
    void* original;
};
SPatched g_patched[kMostPatched];
int32_t g_patchedCount = 0;

// Counts one call; runs on whatever thread called the stand-in.
void Note(ERealtimeKind kind, const char* function, void* caller) {
    if (!g_watch.inProcess || GetCurrentThreadId() != g_watch.thread) return;
    const int k = static_cast<int>(kind);
    if (g_watch.counts[k]++ > 0) return;
    g_watch.firstFunction[k] = function;
    g_watch.firstCaller[k] = reinterpret_cast<uintptr_t>(caller);
    const wchar_t* place = g_watch.place ? g_watch.place : L"";
    int32_t i = 0;
    for (; place[i] && i < kFirstPlaceUnits - 1; ++i) g_watch.firstPlace[k][i] = place[i];
    g_watch.firstPlace[k][i] = 0;
}

// The watched functions: an id, the kind, the import name, and the signature
// (return type, calling convention, parameters, arguments).
#define HELIODRUM_WATCHED_CALLS(X)                                                                                  \
    X(HeapAlloc, kAllocation, LPVOID, WINAPI, (HANDLE a, DWORD b, SIZE_T c), (a, b, c))                           \
    X(HeapReAlloc, kAllocation, LPVOID, WINAPI, (HANDLE a, DWORD b, LPVOID c, SIZE_T d), (a, b, c, d))            \
    X(RtlAllocateHeap, kAllocation, PVOID, WINAPI, (PVOID a, ULONG b, SIZE_T c), (a, b, c))                       \
    X(VirtualAlloc, kAllocation, LPVOID, WINAPI, (LPVOID a, SIZE_T b, DWORD c, DWORD d), (a, b, c, d))            \
    X(GlobalAlloc, kAllocation, HGLOBAL, WINAPI, (UINT a, SIZE_T b), (a, b))                                      \
    X(LocalAlloc, kAllocation, HLOCAL, WINAPI, (UINT a, SIZE_T b), (a, b))                                        \
    X(malloc, kAllocation, void*, __cdecl, (size_t a), (a))                                                       \
    X(calloc, kAllocation, void*, __cdecl, (size_t a, size_t b), (a, b))                                          \
    X(realloc, kAllocation, void*, __cdecl, (void* a, size_t b), (a, b))                                          \
    X(_aligned_malloc, kAllocation, void*, __cdecl, (size_t a, size_t b), (a, b))                                 \
    X(MsvcNew32, kAllocation, void*, __cdecl, (size_t a), (a))                                                    \
    X(MsvcNewArray32, kAllocation, void*, __cdecl, (size_t a), (a))                                               \
    X(MsvcNew64, kAllocation, void*, __cdecl, (size_t a), (a))                                                    \
    X(MsvcNewArray64, kAllocation, void*, __cdecl, (size_t a), (a))                                               \
    X(GccNew32, kAllocation, void*, __cdecl, (size_t a), (a))                                                     \
    X(GccNewArray32, kAllocation, void*, __cdecl, (size_t a), (a))                                                \
    X(GccNew64, kAllocation, void*, __cdecl, (size_t a), (a))                                                     \
    X(GccNewArray64, kAllocation, void*, __cdecl, (size_t a), (a))                                                \
    X(WaitForMultipleObjects, kWait, DWORD, WINAPI, (DWORD a, const HANDLE* b, BOOL c, DWORD d), (a, b, c, d))    \
    X(WaitForMultipleObjectsEx, kWait, DWORD, WINAPI, (DWORD a, const HANDLE* b, BOOL c, DWORD d, BOOL e),        \
      (a, b, c, d, e))                                                                                            \
    X(SleepConditionVariableCS, kWait, BOOL, WINAPI, (PCONDITION_VARIABLE a, PCRITICAL_SECTION b, DWORD c),       \
      (a, b, c))                                                                                                  \
    X(SleepConditionVariableSRW, kWait, BOOL, WINAPI, (PCONDITION_VARIABLE a, PSRWLOCK b, DWORD c, ULONG d),      \
      (a, b, c, d))                                                                                               \
    X(Sleep, kSleep, void, WINAPI, (DWORD a), (a))                                                                \
    X(SleepEx, kSleep, DWORD, WINAPI, (DWORD a, BOOL b), (a, b))                                                  \
    X(SwitchToThread, kSleep, BOOL, WINAPI, (), ())                                                               \
    X(CreateFileA, kFile, HANDLE, WINAPI,                                                                         \
      (LPCSTR a, DWORD b, DWORD c, LPSECURITY_ATTRIBUTES d, DWORD e, DWORD f, HANDLE g), (a, b, c, d, e, f, g))   \
    X(CreateFileW, kFile, HANDLE, WINAPI,                                                                         \
      (LPCWSTR a, DWORD b, DWORD c, LPSECURITY_ATTRIBUTES d, DWORD e, DWORD f, HANDLE g), (a, b, c, d, e, f, g))  \
    X(ReadFile, kFile, BOOL, WINAPI, (HANDLE a, LPVOID b, DWORD c, LPDWORD d, LPOVERLAPPED e), (a, b, c, d, e))   \
    X(WriteFile, kFile, BOOL, WINAPI, (HANDLE a, LPCVOID b, DWORD c, LPDWORD d, LPOVERLAPPED e), (a, b, c, d, e)) \
    X(RegOpenKeyExA, kFile, LSTATUS, WINAPI, (HKEY a, LPCSTR b, DWORD c, REGSAM d, PHKEY e), (a, b, c, d, e))     \
    X(RegOpenKeyExW, kFile, LSTATUS, WINAPI, (HKEY a, LPCWSTR b, DWORD c, REGSAM d, PHKEY e), (a, b, c, d, e))    \
    X(RegQueryValueExA, kFile, LSTATUS, WINAPI, (HKEY a, LPCSTR b, LPDWORD c, LPDWORD d, LPBYTE e, LPDWORD f),    \
      (a, b, c, d, e, f))                                                                                         \
    X(RegQueryValueExW, kFile, LSTATUS, WINAPI, (HKEY a, LPCWSTR b, LPDWORD c, LPDWORD d, LPBYTE e, LPDWORD f),   \
      (a, b, c, d, e, f))                                                                                         \
    X(RegSetValueExA, kFile, LSTATUS, WINAPI, (HKEY a, LPCSTR b, DWORD c, DWORD d, const BYTE* e, DWORD f),       \
      (a, b, c, d, e, f))                                                                                         \
    X(RegSetValueExW, kFile, LSTATUS, WINAPI, (HKEY a, LPCWSTR b, DWORD c, DWORD d, const BYTE* e, DWORD f),      \
      (a, b, c, d, e, f))                                                                                         \
    X(fopen, kFile, FILE*, __cdecl, (const char* a, const char* b), (a, b))                                       \
    X(_wfopen, kFile, FILE*, __cdecl, (const wchar_t* a, const wchar_t* b), (a, b))

// Calls that count only when they wait: a wait of no time only looks, and a
// lock taken at once was not contended.
#define HELIODRUM_WAITING_CALLS(X)                                                                 \
    X(WaitForSingleObject, DWORD, (HANDLE a, DWORD b), (a, b), b != 0)                             \
    X(WaitForSingleObjectEx, DWORD, (HANDLE a, DWORD b, BOOL c), (a, b, c), b != 0)                \
    X(EnterCriticalSection, void, (LPCRITICAL_SECTION a), (a), !TryEnterCriticalSection(a))        \
    X(AcquireSRWLockExclusive, void, (PSRWLOCK a), (a), !TryAcquireSRWLockExclusive(a))            \
    X(AcquireSRWLockShared, void, (PSRWLOCK a), (a), !TryAcquireSRWLockShared(a))

enum EWatched : int32_t {
#define HELIODRUM_ID(id, ...) k##id,
    HELIODRUM_WATCHED_CALLS(HELIODRUM_ID) HELIODRUM_WAITING_CALLS(HELIODRUM_ID)
#undef HELIODRUM_ID
        kWatchedCount
};

void* g_originals[kWatchedCount] = {};
// Whether this check has patched a slot for the stand-in (its original is then
// this check's).
bool g_originalTaken[kWatchedCount] = {};

#define HELIODRUM_STAND_IN(id, kind, type, convention, parameters, arguments)                    \
    type convention StandIn##id parameters {                                                     \
        Note(ERealtimeKind::kind, #id, __builtin_return_address(0));                             \
        return reinterpret_cast<type(convention*) parameters>(g_originals[k##id]) arguments;     \
    }
HELIODRUM_WATCHED_CALLS(HELIODRUM_STAND_IN)
#undef HELIODRUM_STAND_IN

// A lock taken here by the try is held: the call is done without the
// original (which would take it a second time).
#define HELIODRUM_WAITING_STAND_IN(id, type, parameters, arguments, waits)                     \
    type WINAPI StandIn##id parameters {                                                       \
        if (!(waits)) return type##Taken(id, arguments);                                       \
        Note(ERealtimeKind::kWait, #id, __builtin_return_address(0));                          \
        return reinterpret_cast<type(WINAPI*) parameters>(g_originals[k##id]) arguments;       \
    }

// What a waiting call that did not wait does: a look at an object passes on
// to the original (it returns at once); a lock the try took is simply held.
#define voidTaken(id, arguments) (void)0
#define DWORDTaken(id, arguments) \
    reinterpret_cast<decltype(&StandIn##id)>(g_originals[k##id]) arguments
// the try-macros are only ever used with void locks, the waits with DWORD
HELIODRUM_WAITING_CALLS(HELIODRUM_WAITING_STAND_IN)
#undef HELIODRUM_WAITING_STAND_IN
#undef voidTaken
#undef DWORDTaken

struct SWatchedName {
    const char* name;
    EWatched id;
    void* standIn;
};

// The import names that lead to each stand-in; operator new has the
// decorations of the compilers that made the module.
const SWatchedName kWatchedNames[] = {
#define HELIODRUM_NAME(id, ...) {#id, k##id, reinterpret_cast<void*>(&StandIn##id)},
    HELIODRUM_WATCHED_CALLS(HELIODRUM_NAME) HELIODRUM_WAITING_CALLS(HELIODRUM_NAME)
#undef HELIODRUM_NAME
};

struct SDecoratedName {
    const char* name;
    EWatched id;
};
const SDecoratedName kDecoratedNames[] = {
    {"??2@YAPAXI@Z", kMsvcNew32},   {"??_U@YAPAXI@Z", kMsvcNewArray32}, {"??2@YAPEAX_K@Z", kMsvcNew64},
    {"??_U@YAPEAX_K@Z", kMsvcNewArray64}, {"_Znwj", kGccNew32},     {"_Znaj", kGccNewArray32},
    {"_Znwm", kGccNew64},           {"_Znam", kGccNewArray64},
};

// The stand-in for an import named `name`; null when it is not watched.
const SWatchedName* WatchedByName(const char* name) {
    for (const SDecoratedName& decorated : kDecoratedNames)
        if (std::strcmp(decorated.name, name) == 0) return &kWatchedNames[decorated.id];
    for (const SWatchedName& watched : kWatchedNames)
        if (std::strncmp(watched.name, "Msvc", 4) != 0 && std::strncmp(watched.name, "Gcc", 3) != 0 &&
            std::strcmp(watched.name, name) == 0)
            return &watched;
    return nullptr;
}

// Whether `size` bytes at `rva` lie inside the image.
bool InImage(uintptr_t rva, uintptr_t size) { return rva < g_watch.size && size <= g_watch.size - rva; }

bool Patch(void** slot, const SWatchedName& watched) {
    if (g_patchedCount == kMostPatched) return false;
    void* const original = *slot;
    // one original per stand-in: a second import of the same name from
    // another library stays as it is
    if (g_originalTaken[watched.id] && g_originals[watched.id] != original) return false;
    DWORD before = 0;
    if (!VirtualProtect(slot, sizeof(void*), PAGE_READWRITE, &before)) return false;
    g_originals[watched.id] = original;
    g_originalTaken[watched.id] = true;
    *slot = watched.standIn;
    DWORD ignored = 0;
    VirtualProtect(slot, sizeof(void*), before, &ignored);
    g_patched[g_patchedCount++] = {slot, original};
    return true;
}

// Walks the import descriptors, each RVA checked against the image: the
// headers are the plug-in's word.
bool PatchImports() {
    const uintptr_t base = g_watch.base;
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    if (dos->e_magic != IMAGE_DOS_SIGNATURE) return false;
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    if (nt->Signature != IMAGE_NT_SIGNATURE) return false;
    g_watch.size = nt->OptionalHeader.SizeOfImage;
    if (nt->OptionalHeader.NumberOfRvaAndSizes <= IMAGE_DIRECTORY_ENTRY_IMPORT) return false;
    const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (directory.VirtualAddress == 0) return true;  // it imports nothing
    if (!InImage(directory.VirtualAddress, sizeof(IMAGE_IMPORT_DESCRIPTOR))) return false;
    for (uintptr_t at = directory.VirtualAddress; InImage(at, sizeof(IMAGE_IMPORT_DESCRIPTOR));
         at += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
        const auto* descriptor = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + at);
        if (descriptor->Name == 0) break;
        // without the names table the slots hold only addresses: not watched
        if (descriptor->OriginalFirstThunk == 0) continue;
        for (uintptr_t i = 0;; ++i) {
            const uintptr_t nameAt = descriptor->OriginalFirstThunk + i * sizeof(IMAGE_THUNK_DATA);
            const uintptr_t slotAt = descriptor->FirstThunk + i * sizeof(IMAGE_THUNK_DATA);
            if (!InImage(nameAt, sizeof(IMAGE_THUNK_DATA)) || !InImage(slotAt, sizeof(IMAGE_THUNK_DATA))) break;
            const auto* thunk = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + nameAt);
            if (thunk->u1.AddressOfData == 0) break;
            if (IMAGE_SNAP_BY_ORDINAL(thunk->u1.Ordinal)) continue;
            const uintptr_t byName = static_cast<uintptr_t>(thunk->u1.AddressOfData);
            if (!InImage(byName, sizeof(IMAGE_IMPORT_BY_NAME) + 64)) continue;
            const char* name = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + byName)->Name;
            if (const SWatchedName* watched = WatchedByName(name))
                Patch(reinterpret_cast<void**>(base + slotAt), *watched);
        }
    }
    return true;
}

const wchar_t* const kKindWords[kRealtimeKinds] = {L"allocation", L"wait", L"sleep", L"file"};

// The names the stand-ins know operator new by, put back as people know it.
const char* PlainName(const char* function) {
    if (std::strncmp(function, "MsvcNewArray", 12) == 0 || std::strncmp(function, "GccNewArray", 11) == 0)
        return "operator new[]";
    if (std::strncmp(function, "MsvcNew", 7) == 0 || std::strncmp(function, "GccNew", 6) == 0)
        return "operator new";
    return function;
}

CWideString FirstInWords(int k) {
    const uintptr_t caller = g_watch.firstCaller[k];
    wchar_t modulePath[MAX_PATH] = {};
    const wchar_t* moduleName = L"";
    HMODULE owner = nullptr;
    uintptr_t offset = caller;
    if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCWSTR>(caller), &owner) &&
        GetModuleFileNameW(owner, modulePath, MAX_PATH)) {
        moduleName = modulePath;
        for (const wchar_t* c = modulePath; *c; ++c)
            if (*c == L'\\' || *c == L'/') moduleName = c + 1;
        offset = caller - reinterpret_cast<uintptr_t>(owner);
    }
    return Format(L"%s: %S from %s+0x%X in %s", kKindWords[k], PlainName(g_watch.firstFunction[k]), moduleName,
                  static_cast<unsigned long long>(offset), g_watch.firstPlace[k]);
}

}  // namespace

bool BeginRealtimeWatch(HMODULE module, DWORD audioThread) {
    g_watch = SWatch();
    g_patchedCount = 0;
    // The originals of the last check are kept until this one's patches
    // replace them: a thread of a module checked before (one that outlived
    // its instances) may still be inside a stand-in it entered before its
    // table was put back, about to call the original.
    for (bool& taken : g_originalTaken) taken = false;
    if (!module) return false;
    g_watch.module = module;
    g_watch.base = reinterpret_cast<uintptr_t>(module);
    g_watch.thread = audioThread;
    g_watch.watched = PatchImports();
    return g_watch.watched;
}

void EndRealtimeWatch(SRealtimeFact& fact) {
    for (int32_t i = g_patchedCount - 1; i >= 0; --i) {
        DWORD before = 0;
        if (!VirtualProtect(g_patched[i].slot, sizeof(void*), PAGE_READWRITE, &before)) continue;
        *g_patched[i].slot = g_patched[i].original;
        DWORD ignored = 0;
        VirtualProtect(g_patched[i].slot, sizeof(void*), before, &ignored);
    }
    g_patchedCount = 0;
    fact.watched = g_watch.watched;
    for (int k = 0; k < kRealtimeKinds; ++k) {
        fact.counts[k] = g_watch.counts[k];
        fact.first[k] = g_watch.counts[k] > 0 ? FirstInWords(k) : CWideString();
    }
    g_watch.thread = 0;
}

void RealtimeWatchEnter(const wchar_t* place) {
    g_watch.place = place;
    InterlockedExchange(&g_watch.inProcess, 1);
}

void RealtimeWatchLeave() {
    InterlockedExchange(&g_watch.inProcess, 0);
    g_watch.place = nullptr;
}
