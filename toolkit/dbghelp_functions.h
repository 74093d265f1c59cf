#pragma once
// What the two minidump writers take from DbgHelp: the server's crash filter
// (crash/), for its own process, and the scanner, for a server that hangs. Each
// loads DbgHelp by name and hands the module in; it is never a load-time
// dependency. Nothing here allocates: the crash filter may use it with a heap
// that is what broke.
#include <windows.h>
#include <dbghelp.h>

using MiniDumpWriteDumpFunction = BOOL(WINAPI*)(HANDLE, DWORD, HANDLE, MINIDUMP_TYPE, PMINIDUMP_EXCEPTION_INFORMATION,
                                                PMINIDUMP_USER_STREAM_INFORMATION, PMINIDUMP_CALLBACK_INFORMATION);

// MiniDumpWriteDump of a loaded DbgHelp; null when it has none.
inline MiniDumpWriteDumpFunction FindMiniDumpWriter(HMODULE dbghelp) {
    return reinterpret_cast<MiniDumpWriteDumpFunction>(
        reinterpret_cast<void*>(GetProcAddress(dbghelp, "MiniDumpWriteDump")));
}

// Whether Wine's DbgHelp lists the Linux libraries of a process beside its
// Windows modules.
enum class EWineHostLibraries { kListed, kLeftOut };

// Wine's writer first sets the symbol handler up for the process, reading
// every module's symbols (the DWARF debug information of Wine's own DLLs takes
// seconds), although a MiniDumpNormal dump keeps none. Set up here without
// reading any modules, the writer finds it ready and goes on. True when it was
// set up; CleanUpSymbolHandler then undoes it, unless it is kept for the life
// of the process.
//
// kLeftOut: Wine's DbgHelp would still map every Linux library of the process
// to list it (40 ms of each server's start, 60 ms of each dump);
// DBGHELP_NOLIVE, which only Wine's DbgHelp reads, leaves them out. The
// variable is set in this process's environment for the set-up alone, unless it
// was set already, so the process goes on with its environment as it was.
inline bool SetUpSymbolHandler(HMODULE dbghelp, HANDLE process, EWineHostLibraries libraries) {
    using SymInitializeFunction = BOOL(WINAPI*)(HANDLE, PCWSTR, BOOL);
    const auto initialize =
        reinterpret_cast<SymInitializeFunction>(reinterpret_cast<void*>(GetProcAddress(dbghelp, "SymInitializeW")));
    if (!initialize) return false;
    const bool setVariable = libraries == EWineHostLibraries::kLeftOut &&
                             GetEnvironmentVariableW(L"DBGHELP_NOLIVE", nullptr, 0) == 0;
    if (setVariable) SetEnvironmentVariableW(L"DBGHELP_NOLIVE", L"1");
    const bool ready = initialize(process, nullptr, FALSE) != FALSE;
    if (setVariable) SetEnvironmentVariableW(L"DBGHELP_NOLIVE", nullptr);
    return ready;
}

// False when DbgHelp has no SymCleanup or it failed.
inline bool CleanUpSymbolHandler(HMODULE dbghelp, HANDLE process) {
    using SymCleanupFunction = BOOL(WINAPI*)(HANDLE);
    const auto cleanup =
        reinterpret_cast<SymCleanupFunction>(reinterpret_cast<void*>(GetProcAddress(dbghelp, "SymCleanup")));
    return cleanup && cleanup(process) != FALSE;
}
