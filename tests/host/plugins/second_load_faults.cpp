// A plain effect "Second Load Faults" whose DllMain writes through a null
// pointer when it is loaded a second time in the same process: its scan is
// clean (the server loads it, asks it and frees it), and the check that
// follows on the same server loads it again and crashes. A check crashed this
// early leaves no place in the dump. The process keeps the count in an
// environment variable, which outlives the module.
#include <windows.h>

#include "tests/plugins/plugin_kit.h"

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    if (GetEnvironmentVariableW(L"HELIODRUM_SECOND_LOAD_FAULTS", nullptr, 0) != 0) WriteThroughNull();
    SetEnvironmentVariableW(L"HELIODRUM_SECOND_LOAD_FAULTS", L"loaded");
    return TRUE;
}

void DescribeTestPlugin(STestPlugin& plugin) {
    plugin.name = "Second Load Faults";
    plugin.uniqueID = 0x534C4631;  // 'SLF1'
}
