// A well-behaved effect that, in its entry point, wakes the thread
// shell_thread_waits left in the same server, and then waits for the crash
// that thread makes (which ends the server). In a server of its own there is
// no such thread, and it answers at once.
#include <windows.h>

#include "tests/plugins/plugin_kit.h"
#include "tests/host/plugins/waking_thread_names.h"

namespace {

AEffect* Enter(AEffect* effect) {
    wchar_t name[64];
    WakingThreadEventName(GetCurrentProcessId(), name);
    HANDLE wake = OpenEventW(EVENT_MODIFY_STATE, FALSE, name);
    if (wake) {
        SetEvent(wake);
        Sleep(INFINITE);  // until the woken thread's crash ends the server
    }
    return effect;
}

}  // namespace

void DescribeTestPlugin(STestPlugin& plugin) {
    plugin.name = "Wakes A Thread";
    plugin.uniqueID = 0x57616B65;  // 'Wake'
    plugin.onEntry = &Enter;
}
