#include "host/servers/display_presence.h"

#include <windows.h>

namespace heliodrum {

bool HasDisplay() {
    // a window made and destroyed unseen: without a display there is none
    const HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                        GetModuleHandleW(nullptr), nullptr);
    if (!window) return false;
    DestroyWindow(window);
    return true;
}

}  // namespace heliodrum
