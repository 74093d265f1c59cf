#include "probe/check/editor_frame.h"

#include "toolkit/format.h"
#include "toolkit/heap.h"
#include "toolkit/log_channel.h"
#include "toolkit/scoped_handle.h"

namespace {

constexpr wchar_t kFrameClass[] = L"Heliodrum Plug-in Editor";
constexpr DWORD kFrameStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
// A tool window: no taskbar button comes and goes for each plug-in checked.
constexpr DWORD kFrameExStyle = WS_EX_TOOLWINDOW;
// Where the frame stands from the work area's corner.
constexpr int kFrameMargin = 24;
// At most this many windows of ours are told apart from the editor's leftovers.
constexpr int kMostOwnWindows = 64;

LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // the editor is closed by the course, never by a click on the frame
    // under it: a host closes the editor before its window
    if (message == WM_CLOSE) return 0;
    return DefWindowProcW(window, message, wParam, lParam);
}

bool RegisterFrameClass() {
    static bool registered = false;
    if (registered) return true;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &FrameProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    windowClass.lpszClassName = kFrameClass;
    registered = RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    return registered;
}

struct SWindowsFound {
    HWND windows[kMostOwnWindows];
    int count = 0;
};

BOOL CALLBACK CollectWindow(HWND window, LPARAM found) {
    auto* list = reinterpret_cast<SWindowsFound*>(found);
    if (list->count < kMostOwnWindows) list->windows[list->count++] = window;
    return TRUE;
}

// The badge and any window that was there before the editor: what is not
// the editor's to leave behind.
SWindowsFound g_before;

bool WasThereBefore(HWND window) {
    for (int i = 0; i < g_before.count; ++i)
        if (g_before.windows[i] == window) return true;
    return false;
}

}  // namespace

CFramePixels::~CFramePixels() {
    if (m_pixels) HeapRelease(m_pixels);
}

bool CFramePixels::Reserve(int32_t width, int32_t height) {
    if (!IsShowableEditorSize(width, height)) return false;
    void* block = HeapAllocate(static_cast<size_t>(width) * static_cast<size_t>(height) * sizeof(uint32_t));
    if (!block) return false;
    if (m_pixels) HeapRelease(m_pixels);
    m_pixels = static_cast<uint32_t*>(block);
    m_width = width;
    m_height = height;
    return true;
}

CEditorFrame::~CEditorFrame() { Destroy(); }

bool CEditorFrame::Create(CWideString& problem) {
    g_before.count = 0;
    EnumThreadWindows(GetCurrentThreadId(), &CollectWindow, reinterpret_cast<LPARAM>(&g_before));
    if (!RegisterFrameClass()) {
        problem = Format(L"no window class for the editor (error %u)", static_cast<unsigned>(GetLastError()));
        return false;
    }
    m_window = CreateWindowExW(kFrameExStyle, kFrameClass, L"Plug-in editor", kFrameStyle, CW_USEDEFAULT,
                               CW_USEDEFAULT, 320, 200, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!m_window) {
        problem = Format(L"no window for the editor: there is no display (error %u)",
                         static_cast<unsigned>(GetLastError()));
        return false;
    }
    return true;
}

bool CEditorFrame::Resize(int32_t width, int32_t height) {
    if (!m_window || !IsShowableEditorSize(width, height)) return false;
    RECT outer{0, 0, width, height};
    AdjustWindowRectEx(&outer, kFrameStyle, FALSE, kFrameExStyle);
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    // the frame's title bar and the editor's corner on the screen; the rest
    // as far as the screen goes (a picture shows only what lies on it)
    const int left = area.left + kFrameMargin, top = area.top + kFrameMargin;
    SetWindowPos(m_window, nullptr, left, top, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    m_width = width;
    m_height = height;
    return true;
}

void CEditorFrame::Show() {
    if (!m_window) return;
    ShowWindow(m_window, SW_SHOWNOACTIVATE);
    UpdateWindow(m_window);
}

void CEditorFrame::Pump(DWORD milliseconds) {
    const ULONGLONG until = GetTickCount64() + milliseconds;
    for (;;) {
        MSG message;
        // a plug-in's WM_QUIT is no reason for the server to stop: it is
        // handed on like any other message
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        const ULONGLONG now = GetTickCount64();
        if (now >= until) return;
        MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(until - now), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}

bool CEditorFrame::Copy(CFramePixels& pixels, CWideString& problem) const {
    RECT client;
    if (!m_window || !GetClientRect(m_window, &client) || !pixels.Reserve(client.right, client.bottom)) {
        problem = Format(L"the editor's window has no picture of %i x %i pixels", m_width, m_height);
        return false;
    }
    const int32_t width = pixels.Width(), height = pixels.Height();
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    const CScopedWindowContext source(m_window, GetDC(m_window));
    const CScopedDeviceContext memory(source ? CreateCompatibleDC(source.Get()) : nullptr);
    void* bits = nullptr;
    const CScopedBitmap bitmap(memory ? CreateDIBSection(source.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0)
                                      : nullptr);
    bool copied = false;
    if (bitmap && bits) {
        {
            const CScopedSelection selected(memory.Get(), bitmap.Get());
            copied = BitBlt(memory.Get(), 0, 0, width, height, source.Get(), 0, 0, SRCCOPY) != FALSE;
        }
        GdiFlush();
        if (copied) {
            const uint32_t* read = static_cast<const uint32_t*>(bits);
            uint32_t* to = pixels.Data();
            for (int64_t i = 0, count = static_cast<int64_t>(width) * height; i < count; ++i)
                to[i] = read[i] | 0xFF000000u;  // the screen has no alpha: every pixel is opaque
        }
    }
    if (!copied) problem = Format(L"the editor's window could not be copied (error %u)",
                                  static_cast<unsigned>(GetLastError()));
    return copied;
}

// DestroyWindow hides a visible window first, and under Wine's X11 driver
// hiding a window it counts as managed waits for a window manager to confirm
// it, up to 2 s on a display without one (as the badge's teardown found): a
// window no longer marked visible is destroyed at once, its X window with it.
void DestroyUnseen(HWND window) {
    SetWindowLongPtrW(window, GWL_STYLE, GetWindowLongPtrW(window, GWL_STYLE) & ~static_cast<LONG_PTR>(WS_VISIBLE));
    DestroyWindow(window);
}

void CEditorFrame::Destroy() {
    if (m_window) {
        DestroyUnseen(m_window);
        m_window = nullptr;
    }
    SWindowsFound now;
    EnumThreadWindows(GetCurrentThreadId(), &CollectWindow, reinterpret_cast<LPARAM>(&now));
    for (int i = 0; i < now.count; ++i) {
        if (WasThereBefore(now.windows[i]) || !IsWindow(now.windows[i])) continue;
        LogWarning(L"The editor left a window behind; it is closed\n");
        DestroyUnseen(now.windows[i]);
    }
}

bool HasMoreThanOneColour(const CFramePixels& pixels) {
    const uint32_t* at = pixels.Data();
    const int64_t count = static_cast<int64_t>(pixels.Width()) * pixels.Height();
    for (int64_t i = 1; i < count; ++i)
        if (((at[i] ^ at[0]) & 0xFFFFFFu) != 0) return true;
    return false;
}
