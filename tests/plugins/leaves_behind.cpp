// Plain effects that leave something behind from their entry point, as
// plug-ins with updaters, licence helpers and palettes do. Built as:
// - `starts_program`: starts stray_program.exe (beside it) with a window
//   that closes when asked;
// - `starts_stubborn_program`: starts it with a window that ignores being
//   asked to close;
// - `starts_many_programs`: starts it 100 times, without windows;
// - `thread_window`: a thread of its own shows a top-level window and ends
//   once the window is closed;
// - `thread_windows_thousand`: the same with 1,000 windows;
// - `thread_window_stubborn`: the thread's window ignores being asked to
//   close, and the thread runs on.
#include <windows.h>

#include <cwchar>

#include "tests/plugins/plugin_kit.h"

namespace {

#if defined(TEST_LEAVES_PROGRAMS)
void StartStray(const wchar_t* argument) {
    HMODULE self = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&StartStray), &self);
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(self, path, MAX_PATH);
    wchar_t* slash = length ? std::wcsrchr(path, L'\\') : nullptr;
    if (!slash) return;
    lstrcpyW(slash + 1, L"stray_program.exe");
    wchar_t commandLine[MAX_PATH + 32];
    wsprintfW(commandLine, L"\"%s\" %s", path, argument);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (CreateProcessW(path, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started)) {
        CloseHandle(started.hThread);
        CloseHandle(started.hProcess);
    }
}
#else
constexpr int kWindows = TEST_THREAD_WINDOWS;

LRESULT CALLBACK PaletteProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
#if defined(TEST_STUBBORN_WINDOW)
    if (message == WM_CLOSE) return 0;
#endif
    return DefWindowProcW(window, message, wParam, lParam);
}

HANDLE g_windowsMade = nullptr;

DWORD WINAPI PaletteThread(void*) {
    // a class of this module's own, gone with the last window: another module
    // of the same source may come into the same server later
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &PaletteProc;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&PaletteProc), &windowClass.hInstance);
    windowClass.lpszClassName = L"Heliodrum Test Palette";
    RegisterClassW(&windowClass);
    for (int i = 0; i < kWindows; ++i)
        CreateWindowExW(WS_EX_TOOLWINDOW, windowClass.lpszClassName, L"Palette", WS_POPUP, 0, 0, 80, 40, nullptr,
                        nullptr, windowClass.hInstance, nullptr);
    SetEvent(g_windowsMade);
    // until every window is closed
    MSG message;
    int open = kWindows;
    while (open > 0 && GetMessageW(&message, nullptr, 0, 0) > 0) {
#if !defined(TEST_STUBBORN_WINDOW)
        if (message.message == WM_CLOSE) --open;
#endif
        DispatchMessageW(&message);
    }
    UnregisterClassW(windowClass.lpszClassName, windowClass.hInstance);
    return 0;
}
#endif

AEffect* Enter(AEffect* effect) {
#if defined(TEST_LEAVES_PROGRAMS)
    for (int i = 0; i < TEST_LEAVES_PROGRAMS; ++i) StartStray(TEST_PROGRAM_ARGUMENT);
#else
    // its windows are all there before the host goes on
    if (!g_windowsMade) g_windowsMade = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (HANDLE thread = CreateThread(nullptr, 0, &PaletteThread, nullptr, 0, nullptr)) {
        WaitForSingleObject(g_windowsMade, INFINITE);
        CloseHandle(thread);
    }
#endif
    return effect;
}

}  // namespace

void DescribeTestPlugin(STestPlugin& plugin) {
    plugin.name = "Leaves Things Behind";
    plugin.uniqueID = 0x4C656674;  // 'Left'
    plugin.onEntry = &Enter;
}
