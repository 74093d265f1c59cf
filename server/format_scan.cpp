#include "server/format_scan.h"

#include "badge/badge_window.h"
#include "server/module_release.h"

void ShowBadgeAtWork() {
    if (g_badgeWindow) SetActiveWindow(g_badgeWindow);
    PumpWaitingMessages();
}

void FreeLoadedModule(CScopedModule& loaded) {
    LogInfo(L"Freeing library...\n");
    // plug-in code may have run since (a pumped message, a farewell), and its
    // DllMain runs once more on the way out
    InstallCrashDumpFilter();
    SModuleLeftovers left;
    ReleaseModule(loaded, left);
    if (left.programs > 0) LogInfo(L"" PIPE_PROTOCOL_PROGRAMS_ENDED "%i\n", left.programs);
    if (left.windows > 0) LogWarning(L"" PIPE_PROTOCOL_WINDOWS_LEFT "%i\n", left.windows);
    if (left.threadWindows > 0) LogWarning(L"" PIPE_PROTOCOL_THREAD_WINDOWS_CLOSED "%i\n", left.threadWindows);
    if (!left.stubbornWindow.IsEmpty())
        LogWarning(L"" PIPE_PROTOCOL_WINDOW_WOULD_NOT_CLOSE "%s'\n", left.stubbornWindow);
    if (left.threads > 0)
        LogWarning(L"" PIPE_PROTOCOL_THREADS_LEFT "%i" PIPE_PROTOCOL_THREADS_STARTED_AT "%s\n", left.threads,
                   left.threadPlaces);
    if (!left.farewellFault.IsEmpty()) LogWarning(L"" PIPE_PROTOCOL_FAREWELL_FAULT "%s\n", left.farewellFault);
}
