#pragma once
// Faults in a module's start-up and farewell code (DllMain), which the loader
// runs inside LoadLibrary and FreeLibrary and whose faults it catches itself:
// the load then fails ("err=998") and the module is gone, the free returns as
// if nothing happened, and no filter ever sees the fault. A watch sees the
// first chance of every fault on the server's thread while the loader runs a
// module's code, and keeps the first one with where it was.
//
// Only a load that failed turns a kept fault into a crash: a module may fault
// on purpose in its start-up code and handle the fault itself (copy
// protections do), and then it loads.
#include <windows.h>

#include "toolkit/shared_text.h"

class CLoaderFaultWatch {
public:
    CLoaderFaultWatch();
    ~CLoaderFaultWatch();
    CLoaderFaultWatch(const CLoaderFaultWatch&) = delete;
    CLoaderFaultWatch& operator=(const CLoaderFaultWatch&) = delete;

    bool Faulted() const;
    // "access violation at plug.dll+0x1A2B" (or at an address outside any
    // module), for a line of the answer.
    CWideString Description() const;

    // Writes the dump of the kept fault, as the crash filter writes one, with
    // notes that say it happened in start-up code and where the module lay,
    // and ends the process with the crash exit code. Never returns.
    [[noreturn]] void CrashInStartupCode() const;
};
