// The program the leftover test plug-ins start, as an updater or a licence
// helper would be started: with no argument it sleeps for ever without a
// window; with "window" it shows a window and ends when asked to close; with
// "stubborn" its window ignores being asked to close.
#include <windows.h>

#include <cwchar>

namespace {

bool g_stubborn = false;

LRESULT CALLBACK StrayProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE && g_stubborn) return 0;
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR arguments, int) {
    const bool window = std::wcsstr(arguments, L"window") != nullptr;
    g_stubborn = std::wcsstr(arguments, L"stubborn") != nullptr;
    if (!window && !g_stubborn) {
        Sleep(INFINITE);
        return 0;
    }
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &StrayProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = L"Heliodrum Stray Program";
    RegisterClassW(&windowClass);
    CreateWindowExW(0, windowClass.lpszClassName, L"Stray Updater", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                    nullptr, instance, nullptr);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    return 0;
}
