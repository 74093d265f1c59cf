#include "server/process_handles.h"

HANDLE g_inputHandle = nullptr;
HANDLE g_outputHandle = nullptr;
ULONG_PTR g_gdiplusToken = 0;

HANDLE MoveHandleOutOfReach(HANDLE handle) {
    HANDLE moved = nullptr;
    if (!handle || !DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &moved, 0, FALSE,
                                    DUPLICATE_SAME_ACCESS | DUPLICATE_CLOSE_SOURCE))
        return handle;
    // The freed value is the next one handed out: give it to the null device,
    // never closed, so that a write to the old value goes nowhere instead of
    // into whatever the server opens next.
    CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                nullptr);
    return moved;
}
