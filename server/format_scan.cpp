#include "server/format_scan.h"

#include "badge/badge_window.h"
#include "server/module_threads.h"
#include "server/module_windows.h"

void ShowBadgeAtWork() {
    if (g_badgeWindow) SetActiveWindow(g_badgeWindow);
    PumpWaitingMessages();
}

void FreeLoadedModule(CScopedModule& loaded) {
    LogInfo(L"Freeing library...\n");
    // plug-in code may have run since (a pumped message, a farewell), and its
    // DllMain runs once more on the way out
    InstallCrashDumpFilter();
    if (const int32_t windows = DestroyWindowsOfModule(loaded.Get())) {
        LogWarning(L"" PIPE_PROTOCOL_WINDOWS_LEFT "%i\n", windows);
        InstallCrashDumpFilter();  // their procedures ran as they went
    }
    int32_t left = 0;
    CWideString places;
    if (!FreeUnlessThreadsRemain(loaded, left, places))
        LogWarning(L"" PIPE_PROTOCOL_THREADS_LEFT "%i" PIPE_PROTOCOL_THREADS_STARTED_AT "%s\n", left, places);
}
