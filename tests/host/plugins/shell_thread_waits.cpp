// A shell with one sub-plug-in whose effClose starts, once, a thread that
// waits for the next module scanned in the same server to signal it
// (next_module_wakes_thread) and then faults in this module's code. Its
// server keeps it loaded for its sub-plug-in, so the thread outlives its
// scan: the crash comes in the next module's time, on this module's thread.
#include <windows.h>

#include <cwchar>

#include "tests/plugins/plugin_kit.h"
#include "tests/host/plugins/waking_thread_names.h"

namespace {

const STestShellEntry kShells[] = {{0x51, "Waiting One"}};

DWORD WINAPI WaitThenFault(void* wake) {
    WaitForSingleObject(static_cast<HANDLE>(wake), INFINITE);
    WriteThroughNull();
    return 0;
}

void StartWaiterOnce() {
    static bool started = false;
    if (started) return;
    started = true;
    wchar_t name[64];
    WakingThreadEventName(GetCurrentProcessId(), name);
    HANDLE wake = CreateEventW(nullptr, TRUE, FALSE, name);
    if (wake) CloseHandle(CreateThread(nullptr, 0, &WaitThenFault, wake, 0, nullptr));
}

AEffect* Enter(AEffect* effect) {
    const int32_t requested = static_cast<int32_t>(CallHost(audioMasterCurrentId, nullptr));
    if (requested != 0) {
        effect->uniqueID = requested;
        TestPluginInUse().category = kTestCategoryEffect;
    }
    return effect;
}

}  // namespace

void DescribeTestPlugin(STestPlugin& plugin) {
    plugin.name = "Waiting Thread Shell";
    plugin.uniqueID = 0x57616974;  // 'Wait'
    plugin.shells = kShells;
    plugin.shellCount = 1;
    plugin.onEntry = &Enter;
    plugin.onClose = &StartWaiterOnce;
    plugin.category = kTestCategoryShell;
}
