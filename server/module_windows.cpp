#include "server/module_windows.h"

#include "probe/check/editor_frame.h"
#include "server/module_threads.h"
#include "toolkit/owned_vector.h"

namespace {

struct SModuleImage {
    uintptr_t begin = 0;
    uintptr_t end = 0;
    bool Holds(uintptr_t address) const { return address >= begin && address < end; }
};

// The module's image as its own headers give it: the loader mapped them.
SModuleImage ImageOf(HMODULE module) {
    SModuleImage image;
    const auto* base = reinterpret_cast<const BYTE*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    if (!base || dos->e_magic != IMAGE_DOS_SIGNATURE) return image;
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    if (nt->Signature != IMAGE_NT_SIGNATURE) return image;
    image.begin = reinterpret_cast<uintptr_t>(base);
    image.end = image.begin + nt->OptionalHeader.SizeOfImage;
    return image;
}

using CWindows = CVector<HWND, SValue, HWND>;

BOOL CALLBACK CollectWindow(HWND window, LPARAM windows) {
    reinterpret_cast<CWindows*>(windows)->Add(window);
    return TRUE;
}

// Either reading of the procedure may be a thunk of the system's for a
// window of the other character width; the plug-in's own is the other one.
bool RunsIn(HWND window, const SModuleImage& image) {
    return image.Holds(static_cast<uintptr_t>(GetWindowLongPtrW(window, GWLP_WNDPROC))) ||
           image.Holds(static_cast<uintptr_t>(GetWindowLongPtrA(window, GWLP_WNDPROC)));
}

}  // namespace

int32_t DestroyWindowsOfModule(HMODULE module) {
    const SModuleImage image = ImageOf(module);
    if (image.begin == image.end) return 0;
    CWindows windows;
    EnumThreadWindows(GetCurrentThreadId(), &CollectWindow, reinterpret_cast<LPARAM>(&windows));
    int32_t destroyed = 0;
    for (int32_t i = 0; i < windows.GetCount(); ++i) {
        if (!IsWindow(windows[i]) || !RunsIn(windows[i], image)) continue;
        DestroyUnseen(windows[i]);
        ++destroyed;
    }
    return destroyed;
}

namespace {

// How long windows asked to close may take.
constexpr DWORD kCloseGraceMs = 500;
constexpr DWORD kCloseLookMs = 10;

// The system's own window of a thread with windows (its input method's),
// which goes with the thread and is not the plug-in's doing.
bool IsInputMethodWindow(HWND window) {
    wchar_t name[8] = L"";
    return GetClassNameW(window, name, 8) > 0 && lstrcmpW(name, L"IME") == 0;
}

BOOL CALLBACK CollectForeignWindow(HWND window, LPARAM windows) {
    DWORD processId = 0;
    const DWORD threadId = GetWindowThreadProcessId(window, &processId);
    if (processId == GetCurrentProcessId() && threadId != GetCurrentThreadId() && ThreadBeganSinceLoad(threadId) &&
        !IsInputMethodWindow(window))
        reinterpret_cast<CWindows*>(windows)->Add(window);
    return TRUE;
}

// A window's title without a message to its thread, which may never answer.
using InternalGetWindowTextFunction = int(WINAPI*)(HWND window, LPWSTR text, int count);

CWideString TitleOf(HWND window) {
    static const auto read = reinterpret_cast<InternalGetWindowTextFunction>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "InternalGetWindowText")));
    wchar_t title[128] = L"";
    if (read) read(window, title, 128);
    return CWideString::From(title);
}

}  // namespace

int32_t CloseWindowsOfThreadsSinceLoad(CWideString& stubborn) {
    CWindows windows;
    EnumWindows(&CollectForeignWindow, reinterpret_cast<LPARAM>(&windows));
    for (int32_t i = 0; i < windows.GetCount(); ++i) PostMessageW(windows[i], WM_CLOSE, 0, 0);
    for (DWORD waited = 0; windows.GetCount() > 0; waited += kCloseLookMs) {
        HWND open = nullptr;
        for (int32_t i = 0; i < windows.GetCount() && !open; ++i)
            if (IsWindow(windows[i])) open = windows[i];
        if (!open) break;
        if (waited >= kCloseGraceMs) {
            stubborn = TitleOf(open);
            // a window without a title is still a window
            if (stubborn.IsEmpty()) stubborn = CWideString::From(L"(no title)");
            break;
        }
        Sleep(kCloseLookMs);
    }
    return windows.GetCount();
}
