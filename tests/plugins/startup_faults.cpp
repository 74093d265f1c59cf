// A plain effect whose start-up or farewell code misbehaves while the loader
// runs it (DllMain). Built three ways: `startup_faults` writes through a null
// pointer when the process attaches; `startup_hangs` never returns from the
// attach; `unload_faults` writes through a null pointer when the module is
// freed.
#include <windows.h>

#include "tests/plugins/plugin_kit.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
#if defined(TEST_STARTUP_FAULTS)
    if (reason == DLL_PROCESS_ATTACH) WriteThroughNull();
#elif defined(TEST_STARTUP_HANGS)
    if (reason == DLL_PROCESS_ATTACH)
        for (;;) Sleep(10);
#elif defined(TEST_UNLOAD_FAULTS)
    // only when freed, not at the end of the process
    if (reason == DLL_PROCESS_DETACH && !reserved) WriteThroughNull();
#endif
    (void)reason;
    (void)reserved;
    return TRUE;
}

void DescribeTestPlugin(STestPlugin& plugin) {
    plugin.name = "Start-up Misbehaves";
    plugin.uniqueID = 0x53747570;  // 'Stup'
}
