#include "crash/crash_dump.h"

#include "crash/dump_notes.h"
#include "toolkit/dbghelp_functions.h"
#include "toolkit/format.h"
#include "toolkit/scoped_handle.h"

CWideString g_dumpFolder;
CWideString g_dumpName;
CRITICAL_SECTION g_dumpLock;

namespace {

using SetThreadStackGuaranteeFunction = BOOL(WINAPI*)(PULONG);

// STATUS_HEAP_CORRUPTION
constexpr DWORD kHeapCorruptionCode = 0xC0000374;

// The writer thread and what the filter hands it. Set once at start-up; the
// hand-over fields are written by the one filter that holds g_dumpLock before
// it sets the event, which orders them before the writer reads them.
struct SDumpWriter {
    MiniDumpWriteDumpFunction writeDump = nullptr;  // null: DbgHelp has none
    HANDLE wake = nullptr;                          // set by the filter
    HANDLE watched = nullptr;                       // the thread that started the writer
    HANDLE thread = nullptr;
    DWORD threadId = 0;
    DWORD watchedId = 0;
    EXCEPTION_POINTERS* exception = nullptr;
    DWORD faultingThreadId = 0;
};
SDumpWriter g_writer;

[[noreturn]] void EndProcess() {
    TerminateProcess(GetCurrentProcess(), kCrashExitCode);
    for (;;) Sleep(INFINITE);  // TerminateProcess on the own process does not return
}

// DbgHelp stays loaded, and its symbol handler set up, for the life of the
// process: the dump may be due at any moment. The server's Linux libraries are
// left out of the dump, and the environment that plug-ins see stays as it was.
MiniDumpWriteDumpFunction LoadMiniDumpWriter() {
    const HMODULE dbghelp = LoadLibraryW(L"DbgHelp.dll");
    if (!dbghelp) return nullptr;
    SetUpSymbolHandler(dbghelp, GetCurrentProcess(), EWineHostLibraries::kLeftOut);
    return FindMiniDumpWriter(dbghelp);
}

// Leaves the writer thread out of the dump: it is not part of what crashed,
// and under Wine, which commits a thread's whole stack, its entry would carry
// a megabyte of stack and make the dump ten times its size.
BOOL CALLBACK LeaveOutTheWriter(void* /*parameter*/, const PMINIDUMP_CALLBACK_INPUT input,
                                PMINIDUMP_CALLBACK_OUTPUT output) {
    if (input->CallbackType == IncludeThreadCallback && input->IncludeThread.ThreadId == g_writer.threadId)
        output->ThreadWriteFlags = 0;
    if (input->CallbackType == ThreadCallback && input->Thread.ThreadId == g_writer.threadId)
        output->ThreadWriteFlags = 0;
    return TRUE;
}

// A stack pointer this close to the lowest address of its stack's allocation
// means the stack ran out: the space kept back for handling the overflow, the
// system's guard pages and a few pages of frames of the dispatch.
constexpr uintptr_t kStackExhaustedWithin = kStackOverflowReserveBytes + 32 * 1024;

// `int 0x29`, the instruction of a fast fail (__fastfail).
constexpr unsigned char kFastFailInstruction[2] = {0xCD, 0x29};

// Whether `count` bytes from `at` can be read without a fault: committed,
// readable and no guard page (a read would use the guard up).
bool IsReadable(const void* at, size_t count) {
    const char* const first = static_cast<const char*>(at);
    for (const char* byte : {first, first + count - 1}) {
        MEMORY_BASIC_INFORMATION page;
        if (!VirtualQuery(byte, &page, sizeof page) || page.State != MEM_COMMIT) return false;
        if (page.Protect & (PAGE_GUARD | PAGE_NOACCESS)) return false;
        const DWORD readable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                               PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
        if (!(page.Protect & readable)) return false;
    }
    return true;
}

bool IsFastFailAt(uintptr_t address) {
    if (address < sizeof kFastFailInstruction) return false;
    // the address of the instruction itself, or (as a trap reports it) the one after it
    for (const uintptr_t at : {address, address - sizeof kFastFailInstruction}) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(at);
        if (IsReadable(bytes, sizeof kFastFailInstruction) && bytes[0] == kFastFailInstruction[0] &&
            bytes[1] == kFastFailInstruction[1])
            return true;
    }
    return false;
}

bool IsNearStackEnd(uintptr_t stackPointer) {
    MEMORY_BASIC_INFORMATION stack;
    if (!VirtualQuery(reinterpret_cast<const void*>(stackPointer), &stack, sizeof stack)) return false;
    const uintptr_t lowest = reinterpret_cast<uintptr_t>(stack.AllocationBase);
    return stackPointer >= lowest && stackPointer - lowest < kStackExhaustedWithin;
}

// Where each thread that calls plug-ins is (SetCrashPlace): the server's own
// thread, and a check's audio thread beside it. A thread claims a slot with its
// first place and gives it back when it clears its place; the filter reads the
// faulting thread's, or the watched thread's when the faulting thread named none
// (a thread the plug-in started faults while the server's thread calls it).
constexpr int kCrashPlaceUnits = 256;
constexpr int kCrashPlaceSlots = 4;
struct SCrashPlace {
    volatile LONG threadId;
    wchar_t text[kCrashPlaceUnits];
};
SCrashPlace g_crashPlaces[kCrashPlaceSlots] = {};
// The thread that processes a check's blocks, while it lives; 0: none.
volatile LONG g_audioThreadId = 0;

SCrashPlace* PlaceSlotOf(DWORD threadId) {
    for (SCrashPlace& slot : g_crashPlaces)
        if (static_cast<DWORD>(slot.threadId) == threadId) return &slot;
    return nullptr;
}

// The place the dump of a fault on `threadId` names; null: none.
const wchar_t* CrashPlaceFor(DWORD threadId) {
    const SCrashPlace* slot = threadId ? PlaceSlotOf(threadId) : nullptr;
    if ((!slot || !slot->text[0]) && g_writer.watchedId) slot = PlaceSlotOf(g_writer.watchedId);
    if (!slot || !slot->text[0]) {
        for (const SCrashPlace& any : g_crashPlaces)
            if (any.threadId && any.text[0]) return any.text;
        return nullptr;
    }
    return slot->text;
}

// The notes of one dump, joined by line feeds: static, since the heap may be
// what broke. Room for every note at once: the fixed ones, and the one of
// NoteNextDump (a module's file name among them).
char g_dumpNotes[512] = {};
char g_nextDumpNote[384] = {};

void AddNote(const char* note) {
    size_t used = static_cast<size_t>(lstrlenA(g_dumpNotes));
    if (used > 0 && used + 1 < sizeof g_dumpNotes) g_dumpNotes[used++] = '\n';
    for (size_t i = 0; note[i] && used + 1 < sizeof g_dumpNotes; ++i) g_dumpNotes[used++] = note[i];
    g_dumpNotes[used] = 0;
}

// What the dump's comment stream says of the exception (dump_notes.h); null:
// nothing beyond the exception record. Runs on the writer thread as well as on
// the faulting one: it reads the faulting thread's registers from the record,
// never its own.
const char* NoteOn(const EXCEPTION_POINTERS* exception) {
    if (!exception || !exception->ContextRecord || !exception->ExceptionRecord) return nullptr;
#if defined(_WIN64)
    const uintptr_t stackPointer = exception->ContextRecord->Rsp;
#else
    const uintptr_t stackPointer = exception->ContextRecord->Esp;
#endif
    if (IsNearStackEnd(stackPointer)) return dump_notes::kStackOverflow;
    if (IsFastFailAt(reinterpret_cast<uintptr_t>(exception->ExceptionRecord->ExceptionAddress)))
        return dump_notes::kFastFail;
    return nullptr;
}

// Writes the dump of `exception`, raised on thread `threadId` (none: a dump of
// the process as it is), when the folder is set and the path fits. Keeps its
// buffers on the stack: the heap may be what broke.
void WriteDump(MiniDumpWriteDumpFunction writeDump, EXCEPTION_POINTERS* exception, DWORD threadId) {
    const wchar_t* folder = g_dumpFolder.Text();
    if (!writeDump || !folder || folder[0] == 0) return;
    SYSTEMTIME now;
    GetLocalTime(&now);
    wchar_t path[kDumpPathUnits];
    if (!FormatDumpPath(path, folder, g_dumpName.Text(), now)) return;
    const CScopedFileHandle file(
        CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return;
    MINIDUMP_EXCEPTION_INFORMATION info;
    info.ThreadId = threadId;
    info.ExceptionPointers = exception;
    info.ClientPointers = FALSE;  // the pointers are in this process
    MINIDUMP_CALLBACK_INFORMATION callback;
    callback.CallbackRoutine = &LeaveOutTheWriter;
    callback.CallbackParam = nullptr;
    // the notes and the place are buffers of their own: no heap
    g_dumpNotes[0] = 0;
    if (const char* const note = NoteOn(exception)) AddNote(note);
    if (threadId != 0 && threadId == static_cast<DWORD>(g_audioThreadId)) AddNote(dump_notes::kAudioThread);
    if (g_nextDumpNote[0]) AddNote(g_nextDumpNote);
    MINIDUMP_USER_STREAM comments[2];
    ULONG count = 0;
    if (g_dumpNotes[0]) {
        comments[count].Type = CommentStreamA;
        comments[count].BufferSize = static_cast<ULONG>(lstrlenA(g_dumpNotes) + 1);
        comments[count].Buffer = g_dumpNotes;
        ++count;
    }
    if (const wchar_t* const place = CrashPlaceFor(threadId)) {
        comments[count].Type = CommentStreamW;
        comments[count].BufferSize = static_cast<ULONG>((lstrlenW(place) + 1) * sizeof(wchar_t));
        comments[count].Buffer = const_cast<wchar_t*>(place);
        ++count;
    }
    MINIDUMP_USER_STREAM_INFORMATION streams;
    streams.UserStreamCount = count;
    streams.UserStreamArray = comments;
    writeDump(GetCurrentProcess(), GetCurrentProcessId(), file.Get(), MiniDumpNormal, exception ? &info : nullptr,
              count ? &streams : nullptr, &callback);
}

// Sleeps until a filter wakes it, writes the dump and ends the process. It
// never returns: a thread's exit takes the loader lock, which a plug-in that
// faulted inside DllMain still holds.
//
// It also wakes when the thread it watches ends while the process goes on:
// that thread calls the plug-ins and only ends with the process, unless
// something killed it. Wine does so when a stack overflow leaves too little
// stack to even raise the exception, or a plug-in may call ExitThread. Without
// this the process would live on with nothing to do; it leaves a dump without
// an exception instead, and exit code 9.
DWORD WINAPI DumpWriterThread(void* ready) {
    SetEvent(static_cast<HANDLE>(ready));
    const HANDLE waits[] = {g_writer.wake, g_writer.watched};
    const DWORD woken = WaitForMultipleObjects(g_writer.watched ? 2 : 1, waits, FALSE, INFINITE);
    if (woken == WAIT_OBJECT_0) {
        WriteDump(g_writer.writeDump, g_writer.exception, g_writer.faultingThreadId);
    } else if (woken == WAIT_OBJECT_0 + 1 && TryEnterCriticalSection(&g_dumpLock)) {
        // no filter is under way (it would hold the lock, and wake this thread)
        WriteDump(g_writer.writeDump, nullptr, 0);
    } else if (woken == WAIT_OBJECT_0 + 1) {
        // a filter is under way on another thread: its dump comes next
        WaitForSingleObject(g_writer.wake, INFINITE);
        WriteDump(g_writer.writeDump, g_writer.exception, g_writer.faultingThreadId);
    }
    EndProcess();
}

// Windows hands the heap's corruption exception to no unhandled-exception
// filter: it ends the process at once. A vectored handler sees it first and
// hands it to the filter, which writes the dump. Every other exception is left
// to the handlers in line, the plug-in's own among them.
LONG WINAPI HeapCorruptionHandler(EXCEPTION_POINTERS* exception) {
    if (exception->ExceptionRecord->ExceptionCode != kHeapCorruptionCode) return EXCEPTION_CONTINUE_SEARCH;
    return CrashDumpFilter(exception);
}

// Wine passes the heap's corruption exception to the filter as any other, and
// a vectored handler there would only take it from the plug-in's own handlers.
bool IsUnderWine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

}  // namespace

bool StartCrashDumpWriter() {
    if (!IsUnderWine()) AddVectoredExceptionHandler(1, &HeapCorruptionHandler);
    // loaded now: once a plug-in faults, loading a library may wait forever
    // for a loader lock the faulting thread holds
    g_writer.writeDump = LoadMiniDumpWriter();
    CScopedKernelHandle wake(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    const CScopedKernelHandle ready(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!wake || !ready) return false;
    g_writer.wake = wake.Get();
    // without a handle to watch, the writer only waits for a filter
    HANDLE duplicate = nullptr;
    CScopedKernelHandle watched;
    if (DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &duplicate, SYNCHRONIZE, FALSE,
                        0))
        watched.Reset(duplicate);
    g_writer.watched = watched.Get();
    g_writer.watchedId = GetCurrentThreadId();
    DWORD threadId = 0;
    HANDLE thread = CreateThread(nullptr, 0, &DumpWriterThread, ready.Get(), 0, &threadId);
    if (!thread) {
        g_writer.watched = nullptr;
        g_writer.wake = nullptr;
        return false;
    }
    // the thread has passed its start (and the loader lock that takes) once it
    // signals; until then a fault is still written on the faulting thread
    WaitForSingleObject(ready.Get(), INFINITE);
    // the writer waits on both for the rest of the process
    wake.Release();
    watched.Release();
    g_writer.threadId = threadId;
    g_writer.thread = thread;
    return true;
}

bool ReserveStackForOverflowHandling() {
    const HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
    if (!kernel32) return false;
    const auto setGuarantee = reinterpret_cast<SetThreadStackGuaranteeFunction>(
        reinterpret_cast<void*>(GetProcAddress(kernel32, "SetThreadStackGuarantee")));
    if (!setGuarantee) return false;
    ULONG bytes = kStackOverflowReserveBytes;
    if (!setGuarantee(&bytes)) return false;
#if defined(_WIN64)
    // Windows commits a stack as it grows, moving its guard page down, and
    // raises the overflow when that page reaches the guaranteed space. Wine
    // commits the whole stack at once with one guard page at its very bottom,
    // so the guarantee never comes into play: the overflow arrives with two
    // pages left, and a 64-bit Wine ends the thread without a word because its
    // exception frame does not fit. A guard page of our own where the
    // guaranteed space begins makes the overflow arrive there. On Windows that
    // page is not committed yet and is left alone. (Under the 32-bit Wine the
    // overflow does arrive with enough stack for the filter, and qemu, which
    // runs it here, dies on a guard page set this way.)
    MEMORY_BASIC_INFORMATION stack;
    if (!VirtualQuery(&stack, &stack, sizeof stack)) return true;
    char* const guard = static_cast<char*>(stack.AllocationBase) + kStackOverflowReserveBytes;
    MEMORY_BASIC_INFORMATION page;
    if (!VirtualQuery(guard, &page, sizeof page) || page.State != MEM_COMMIT || page.Protect != PAGE_READWRITE)
        return true;
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    // far below the frames in use: the thread is still near the top of its stack
    if (guard + system.dwPageSize > reinterpret_cast<char*>(&stack)) return true;
    DWORD previous = 0;
    VirtualProtect(guard, system.dwPageSize, PAGE_READWRITE | PAGE_GUARD, &previous);
#endif
    return true;
}

bool FormatDumpPath(wchar_t (&path)[kDumpPathUnits], const wchar_t* folder, const wchar_t* name,
                    const SYSTEMTIME& time) {
    const SFormatArg args[] = {SFormatArg(folder),    SFormatArg(name),         SFormatArg(time.wYear),
                               SFormatArg(time.wMonth), SFormatArg(time.wDay),  SFormatArg(time.wHour),
                               SFormatArg(time.wMinute), SFormatArg(time.wSecond)};
    const int32_t needed = FormatInto(path, kDumpPathUnits, L"%s\\%s-%.4i-%.2i-%.2i-%.2i-%.2i-%.2i.mdmp", args, 8);
    return needed < kDumpPathUnits;
}

// Runs on whichever thread faulted, possibly one whose stack has overflowed:
// with a writer thread it only hands over and waits, using a few hundred bytes
// of stack.
LONG WINAPI CrashDumpFilter(EXCEPTION_POINTERS* exception) {
    const wchar_t* folder = g_dumpFolder.Text();
    if (!folder || folder[0] == 0) EndProcess();
    // the writer itself faulted while it wrote: the dump is lost, and the
    // thread that woke it holds the lock
    if (g_writer.thread && GetCurrentThreadId() == g_writer.threadId) EndProcess();

    // one dump per crash: a second faulting thread waits here and ends with the
    // process, which the first one's dump ends; the lock is never left
    EnterCriticalSection(&g_dumpLock);
    if (g_writer.thread) {
        g_writer.exception = exception;
        g_writer.faultingThreadId = GetCurrentThreadId();
        SetEvent(g_writer.wake);
        // the writer ends the process; should it end without doing so, this does
        WaitForSingleObject(g_writer.thread, INFINITE);
        EndProcess();
    }
    // no writer thread (it could not be started, or this is not the server):
    // the dump is written here, as far as this thread's stack allows
    WriteDump(LoadMiniDumpWriter(), exception, GetCurrentThreadId());
    EndProcess();
}

void NoteNextDump(const char* note) {
    size_t i = 0;
    for (; note && note[i] && i + 1 < sizeof g_nextDumpNote; ++i) g_nextDumpNote[i] = note[i];
    g_nextDumpNote[i] = 0;
}

void SetCrashPlace(const wchar_t* place) {
    const DWORD self = GetCurrentThreadId();
    SCrashPlace* slot = PlaceSlotOf(self);
    if (!place || !place[0]) {
        if (!slot) return;
        slot->text[0] = 0;
        InterlockedExchange(&slot->threadId, 0);
        return;
    }
    for (int i = 0; !slot && i < kCrashPlaceSlots; ++i)
        if (InterlockedCompareExchange(&g_crashPlaces[i].threadId, static_cast<LONG>(self), 0) == 0)
            slot = &g_crashPlaces[i];
    if (!slot) return;  // more threads than slots name places: this one's is not kept
    int i = 0;
    for (; place[i] && i < kCrashPlaceUnits - 1; ++i) slot->text[i] = place[i];
    slot->text[i] = 0;
}

void NoteAudioThread(DWORD threadId) { InterlockedExchange(&g_audioThreadId, static_cast<LONG>(threadId)); }
