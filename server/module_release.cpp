#include "server/module_release.h"

#include "crash/crash_dump.h"
#include "server/loader_faults.h"
#include "server/module_programs.h"
#include "server/module_threads.h"
#include "server/module_windows.h"

bool ReleaseModule(CScopedModule& module, SModuleLeftovers& left) {
    left.programs = EndProgramsSinceLoad();
    left.windows = DestroyWindowsOfModule(module.Get());
    left.threadWindows = CloseWindowsOfThreadsSinceLoad(left.stubbornWindow);
    if (left.windows > 0 || left.threadWindows > 0) InstallCrashDumpFilter();  // their procedures ran as they went
    left.threads = ThreadsLeftSinceLoad(left.threadPlaces);
    if (left.threads > 0) {
        module.Release();
        return false;
    }
    CLoaderFaultWatch watch;
    module.Close();
    InstallCrashDumpFilter();  // its farewell code ran
    if (watch.Faulted()) left.farewellFault = watch.Description();
    return true;
}
