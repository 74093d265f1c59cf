#include "server/format_scan.h"

#include "badge/badge_window.h"

void ShowBadgeAtWork() {
    if (g_badgeWindow) SetActiveWindow(g_badgeWindow);
    PumpWaitingMessages();
}

void FreeLoadedModule(CScopedModule& loaded) {
    LogInfo(L"Freeing library...\n");
    // plug-in code may have run since (a pumped message, a farewell), and its
    // DllMain runs once more on the way out
    InstallCrashDumpFilter();
    loaded.Close();
}
