#include "tests/plugins/vst2_check/check_effect_editor.h"

#include "tests/plugins/vst2_check/check_effect_faults.h"

#if CHECK_EFFECT_FAULT == FAULT_EDITOR_OPENGL
#include <GL/gl.h>
#endif

namespace {

constexpr wchar_t kEditorClass[] = L"Heliodrum Check Effect Editor";
constexpr int16_t kOpenWidth = 400, kOpenHeight = 240;

void WriteThroughNull() {
    volatile int* volatile target = nullptr;
    *target = 1;
}

HINSTANCE ThisModule() {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&ThisModule), &module);
    return module;
}

#if CHECK_EFFECT_FAULT == FAULT_EDITOR_OPENGL
// The open editor's context, for its window procedure: one editor at a time.
HGLRC g_gl = nullptr;

void DrawWithOpenGl(HDC dc) {
    if (!g_gl || !wglMakeCurrent(dc, g_gl)) return;
    glClearColor(0.1f, 0.5f, 0.3f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    SwapBuffers(dc);
    wglMakeCurrent(nullptr, nullptr);
}

// A pixel format and a context for the window, as OpenGL editors set them up.
HGLRC StartOpenGl(HWND window) {
    HDC dc = GetDC(window);
    PIXELFORMATDESCRIPTOR format{};
    format.nSize = sizeof format;
    format.nVersion = 1;
    format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    format.iPixelType = PFD_TYPE_RGBA;
    format.cColorBits = 32;
    const int chosen = dc ? ChoosePixelFormat(dc, &format) : 0;
    HGLRC context = chosen && SetPixelFormat(dc, chosen, &format) ? wglCreateContext(dc) : nullptr;
    if (context) {
        g_gl = context;
        DrawWithOpenGl(dc);
    }
    if (dc) ReleaseDC(window, dc);
    return context;
}
#endif

LRESULT CALLBACK EditorProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT) return DefWindowProcW(window, message, wParam, lParam);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
#if CHECK_EFFECT_FAULT == FAULT_EDITOR_OPENGL
    DrawWithOpenGl(dc);
    EndPaint(window, &paint);
    return 0;
#endif
    RECT client;
    GetClientRect(window, &client);
    HBRUSH field = CreateSolidBrush(RGB(24, 32, 56));
    HBRUSH band = CreateSolidBrush(RGB(240, 190, 40));
    FillRect(dc, &client, field);
    RECT stripe{client.left + 20, client.top + 20, client.right - 20, client.top + 60};
    FillRect(dc, &stripe, band);
    DeleteObject(band);
    DeleteObject(field);
    EndPaint(window, &paint);
    return 0;
}

bool RegisterEditorClass() {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &EditorProc;
#if CHECK_EFFECT_FAULT == FAULT_EDITOR_OPENGL
    windowClass.style = CS_OWNDC;  // an OpenGL window keeps its device context
#endif
    windowClass.hInstance = ThisModule();
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kEditorClass;
    return RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

VstIntPtr EditorGetRect(SCheckEditor& editor, void* ptr) {
    if (!ptr) WriteThroughNull();
    *static_cast<ERect**>(ptr) = &editor.rect;
    return 1;
}

VstIntPtr EditorOpen(SCheckEditor& editor, AEffect* effect, audioMasterCallback host, void* parent) {
    if (editor.window || !parent || !IsWindow(static_cast<HWND>(parent))) WriteThroughNull();
#if CHECK_EFFECT_FAULT == FAULT_EDITOR_CRASHES
    WriteThroughNull();
#elif CHECK_EFFECT_FAULT == FAULT_EDITOR_HANGS
    for (;;) Sleep(50);
#endif
    if (!RegisterEditorClass()) return 0;
    editor.window = CreateWindowExW(0, kEditorClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, editor.rect.right,
                                    editor.rect.bottom, static_cast<HWND>(parent), nullptr, ThisModule(), nullptr);
    if (!editor.window) return 0;
#if CHECK_EFFECT_FAULT == FAULT_EDITOR_OPENGL
    editor.gl = StartOpenGl(editor.window);
    if (!editor.gl) {
        DestroyWindow(editor.window);
        editor.window = nullptr;
        return 0;
    }
#endif
    // the size it settles on once open: the host is asked, and told by the rectangle
    editor.rect = {0, 0, kOpenHeight, kOpenWidth};
    SetWindowPos(editor.window, nullptr, 0, 0, kOpenWidth, kOpenHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    host(effect, audioMasterSizeWindow, kOpenWidth, kOpenHeight, nullptr, 0.0f);
#if CHECK_EFFECT_FAULT == FAULT_EDITOR_LEAVES_WINDOW
    // a palette of its own that it forgets on close: its procedure lives in
    // this module, which goes when the check ends
    editor.leftBehind = CreateWindowExW(WS_EX_TOOLWINDOW, kEditorClass, L"Palette", WS_POPUP | WS_VISIBLE, 600, 40,
                                        120, 80, nullptr, nullptr, ThisModule(), nullptr);
#endif
    return 1;
}

VstIntPtr EditorClose(SCheckEditor& editor) {
    if (!editor.window) WriteThroughNull();
#if CHECK_EFFECT_FAULT == FAULT_EDITOR_OPENGL
    g_gl = nullptr;
    wglDeleteContext(editor.gl);
    editor.gl = nullptr;
#endif
    DestroyWindow(editor.window);
    editor.window = nullptr;
    return 1;
}
