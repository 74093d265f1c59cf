// Makes a hidden top-level window of its own class in its entry point, with a
// timer on it, and never destroys it: once its module is freed, the next
// timer message would run code that is no longer there, in some other
// module's time.
#include <windows.h>

#include "tests/plugins/plugin_kit.h"

namespace {

LRESULT CALLBACK LeftWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

AEffect* Enter(AEffect* effect) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &LeftWindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"Left Behind Test Window";
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(WS_EX_TOOLWINDOW, windowClass.lpszClassName, L"Left behind", WS_POPUP, 0, 0, 10,
                                  10, nullptr, nullptr, windowClass.hInstance, nullptr);
    if (window) SetTimer(window, 1, 5, nullptr);
    return effect;
}

}  // namespace

void DescribeTestPlugin(STestPlugin& plugin) { plugin.onEntry = &Enter; }
