#include "tests/plugins/test_editor_window.h"

namespace {

void Fill(HDC dc, const RECT& rect, uint32_t rgb) {
    if (HBRUSH brush = CreateSolidBrush(RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF))) {
        FillRect(dc, &rect, brush);
        DeleteObject(brush);
    }
}

LRESULT CALLBACK EditorWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_NCCREATE: {
            const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
            return DefWindowProcW(window, message, wParam, lParam);
        }
        case WM_ERASEBKGND: return 1;  // WM_PAINT covers every pixel
        case WM_PAINT: {
            const auto* look = reinterpret_cast<const STestEditorLook*>(GetWindowLongPtrW(window, GWLP_USERDATA));
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(window, &paint);
            RECT client;
            GetClientRect(window, &client);
            Fill(dc, client, look->field);
            RECT band = client;
            band.bottom = 40;
            Fill(dc, band, look->band);
            const RECT square = {look->squareLeft, look->squareTop, look->squareLeft + 60, look->squareTop + 60};
            Fill(dc, square, look->square);
            EndPaint(window, &paint);
            return 0;
        }
        default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

// The plug-in module this code is linked into.
HINSTANCE ThisModule() {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&EditorWindowProc), &module);
    return module;
}

}  // namespace

HWND OpenTestEditorWindow(HWND parent, const wchar_t* windowClass, const wchar_t* title, int width, int height,
                          bool visible, const STestEditorLook* look) {
    WNDCLASSW registered{};
    registered.lpfnWndProc = &EditorWindowProc;
    registered.hInstance = ThisModule();
    registered.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    registered.lpszClassName = windowClass;
    RegisterClassW(&registered);  // may be registered already by another instance's open editor
    const DWORD style = WS_CHILD | WS_CLIPSIBLINGS | (visible ? WS_VISIBLE : 0);
    return CreateWindowExW(0, windowClass, title, style, 0, 0, width, height, parent, nullptr, ThisModule(),
                           const_cast<STestEditorLook*>(look));
}

void CloseTestEditorWindow(HWND window, const wchar_t* windowClass) {
    DestroyWindow(window);
    UnregisterClassW(windowClass, ThisModule());  // refused while another instance's window lives
}
