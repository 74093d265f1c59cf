// A plain effect "Second Load Hangs" whose DllMain never returns when it is
// loaded a second time in the same process: its scan is clean, and the check
// that follows on the same server loads it again and hangs there. The process
// keeps the count in an environment variable, which outlives the module.
#include <windows.h>

#include "tests/plugins/plugin_kit.h"

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    if (GetEnvironmentVariableW(L"HELIODRUM_SECOND_LOAD_HANGS", nullptr, 0) != 0) Sleep(INFINITE);
    SetEnvironmentVariableW(L"HELIODRUM_SECOND_LOAD_HANGS", L"loaded");
    return TRUE;
}

void DescribeTestPlugin(STestPlugin& plugin) {
    plugin.name = "Second Load Hangs";
    plugin.uniqueID = 0x534C4832;  // 'SLH2'
}
