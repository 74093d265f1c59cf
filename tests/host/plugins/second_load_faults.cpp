// A plain effect "Second Load Faults" that crashes the server when it is
// loaded a second time in the same process: its scan is clean (the server
// loads it, asks it and frees it), and the check that follows on the same
// server loads it again and crashes. The process keeps the count in an
// environment variable, which outlives the module.
//
// A fault inside DllMain itself would only fail the load (the loader catches
// it), so DllMain posts a message to a window of its own, whose procedure
// writes through a null pointer when the server handles its waiting messages
// around the request, as it does for every plug-in. A check crashed before
// its course began leaves no place in the dump.
#include <windows.h>

#include "tests/plugins/plugin_kit.h"

namespace {

LRESULT CALLBACK FaultingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_APP) WriteThroughNull();
    return DefWindowProcW(window, message, wParam, lParam);
}

void FaultOnTheNextMessage(HINSTANCE instance) {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = &FaultingProcedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = L"HeliodrumSecondLoadFaults";
    RegisterClassW(&windowClass);
    const HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                        instance, nullptr);
    if (window) PostMessageW(window, WM_APP, 0, 0);
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    if (GetEnvironmentVariableW(L"HELIODRUM_SECOND_LOAD_FAULTS", nullptr, 0) != 0) FaultOnTheNextMessage(instance);
    SetEnvironmentVariableW(L"HELIODRUM_SECOND_LOAD_FAULTS", L"loaded");
    return TRUE;
}

void DescribeTestPlugin(STestPlugin& plugin) {
    plugin.name = "Second Load Faults";
    plugin.uniqueID = 0x534C4631;  // 'SLF1'
}
