#pragma once
// The event shell_thread_waits's thread waits on, named per server process,
// so that only a module scanned in the same server finds it.
#include <windows.h>

#include <cwchar>

inline void WakingThreadEventName(DWORD processId, wchar_t (&name)[64]) {
    swprintf(name, 64, L"HeliodrumTestWakeThread-%lu", static_cast<unsigned long>(processId));
}
