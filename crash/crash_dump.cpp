#include "crash/crash_dump.h"

#include "toolkit/dbghelp_functions.h"
#include "toolkit/format.h"
#include "toolkit/scoped_handle.h"

CWideString g_dumpFolder;
CWideString g_dumpName;
CRITICAL_SECTION g_dumpLock;

namespace {

using SetThreadStackGuaranteeFunction = BOOL(WINAPI*)(PULONG);

// The writer thread and what the filter hands it. Set once at start-up; the
// hand-over fields are written by the one filter that holds g_dumpLock before
// it sets the event, which orders them before the writer reads them.
struct SDumpWriter {
    MiniDumpWriteDumpFunction writeDump = nullptr;  // null: DbgHelp has none
    HANDLE wake = nullptr;                          // set by the filter
    HANDLE watched = nullptr;                       // the thread that started the writer
    HANDLE thread = nullptr;
    DWORD threadId = 0;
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
    writeDump(GetCurrentProcess(), GetCurrentProcessId(), file.Get(), MiniDumpNormal, exception ? &info : nullptr,
              nullptr, &callback);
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

}  // namespace

bool StartCrashDumpWriter() {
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
