#pragma once
// One small owner per kind of Win32 handle: move-only, closes what it holds in
// its destructor, and knows which value means "none" for its kind (kernel
// objects from CreateFile and FindFirstFile use INVALID_HANDLE_VALUE, the rest
// null). A function that hands out a raw handle from an owner says so in its
// name or its comment: the caller borrows it and must not close it.
//
// These are the only places that call the close functions (and that put back
// what a device context had selected); a handle that is to outlive its owner
// is handed away with Release().
#include <windows.h>

#include <new>
#include <utility>

template <typename TTraits>
class CScopedHandle {
public:
    using Handle = typename TTraits::Handle;

    CScopedHandle() = default;
    explicit CScopedHandle(Handle handle) : m_handle(handle) {}
    ~CScopedHandle() { Close(); }
    CScopedHandle(const CScopedHandle&) = delete;
    CScopedHandle& operator=(const CScopedHandle&) = delete;
    CScopedHandle(CScopedHandle&& other) noexcept : m_handle(other.Release()) {}
    CScopedHandle& operator=(CScopedHandle&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }

    bool IsValid() const { return m_handle != TTraits::None(); }
    explicit operator bool() const { return IsValid(); }
    // Borrowed: valid while this owner holds it.
    Handle Get() const { return m_handle; }
    // For functions that return a handle through a pointer; closes what was held.
    Handle* Receive() {
        Close();
        return &m_handle;
    }
    // Hands the handle away: the caller closes it now.
    Handle Release() {
        Handle handle = m_handle;
        m_handle = TTraits::None();
        return handle;
    }
    void Reset(Handle handle = TTraits::None()) {
        Close();
        m_handle = handle;
    }
    void Close() {
        if (IsValid()) TTraits::Close(m_handle);
        m_handle = TTraits::None();
    }

private:
    Handle m_handle = TTraits::None();
};

// Processes, threads, pipes, events, jobs, mappings: null means none.
struct SKernelHandleTraits {
    using Handle = HANDLE;
    static Handle None() { return nullptr; }
    static void Close(Handle handle) { CloseHandle(handle); }
};

// Files from CreateFile: INVALID_HANDLE_VALUE means none.
struct SFileHandleTraits {
    using Handle = HANDLE;
    static Handle None() { return INVALID_HANDLE_VALUE; }
    static void Close(Handle handle) { CloseHandle(handle); }
};

// Searches from FindFirstFile: INVALID_HANDLE_VALUE means none.
struct SFindHandleTraits {
    using Handle = HANDLE;
    static Handle None() { return INVALID_HANDLE_VALUE; }
    static void Close(Handle handle) { FindClose(handle); }
};

// Folder watches from FindFirstChangeNotification: INVALID_HANDLE_VALUE means none.
struct SChangeNotificationTraits {
    using Handle = HANDLE;
    static Handle None() { return INVALID_HANDLE_VALUE; }
    static void Close(Handle handle) { FindCloseChangeNotification(handle); }
};

// Device contexts from CreateDC and CreateCompatibleDC (not GetDC's).
struct SDeviceContextTraits {
    using Handle = HDC;
    static Handle None() { return nullptr; }
    static void Close(Handle handle) { DeleteDC(handle); }
};

// The screen's device context from GetDC(nullptr), given back to the screen.
struct SScreenContextTraits {
    using Handle = HDC;
    static Handle None() { return nullptr; }
    static void Close(Handle handle) { ReleaseDC(nullptr, handle); }
};

// GDI objects other than device contexts (bitmaps, regions), each kept as its
// own type.
template <typename TObject>
struct SGdiObjectTraits {
    using Handle = TObject;
    static Handle None() { return nullptr; }
    static void Close(Handle handle) { DeleteObject(handle); }
};

// Movable global memory from GlobalAlloc.
struct SGlobalMemoryTraits {
    using Handle = HGLOBAL;
    static Handle None() { return nullptr; }
    static void Close(Handle handle) { GlobalFree(handle); }
};

// Registry keys from RegOpenKeyEx and RegCreateKeyEx.
struct SRegistryKeyTraits {
    using Handle = HKEY;
    static Handle None() { return nullptr; }
    static void Close(Handle handle) { RegCloseKey(handle); }
};

// Loaded modules: one FreeLibrary per LoadLibrary.
struct SModuleTraits {
    using Handle = HMODULE;
    static Handle None() { return nullptr; }
    static void Close(Handle handle) { FreeLibrary(handle); }
};

using CScopedKernelHandle = CScopedHandle<SKernelHandleTraits>;
using CScopedFileHandle = CScopedHandle<SFileHandleTraits>;
using CScopedFindHandle = CScopedHandle<SFindHandleTraits>;
using CScopedChangeNotification = CScopedHandle<SChangeNotificationTraits>;
using CScopedDeviceContext = CScopedHandle<SDeviceContextTraits>;
using CScopedScreenContext = CScopedHandle<SScreenContextTraits>;
using CScopedBitmap = CScopedHandle<SGdiObjectTraits<HBITMAP>>;
using CScopedRegion = CScopedHandle<SGdiObjectTraits<HRGN>>;
using CScopedGlobalMemory = CScopedHandle<SGlobalMemoryTraits>;
using CScopedRegistryKey = CScopedHandle<SRegistryKeyTraits>;
using CScopedModule = CScopedHandle<SModuleTraits>;

// A window's device context from GetDC(window), given back to that window:
// ReleaseDC needs the window as well as the context, so the owner keeps both.
// The screen's, GetDC(nullptr), is CScopedScreenContext.
class CScopedWindowContext {
public:
    CScopedWindowContext() = default;
    CScopedWindowContext(HWND window, HDC context) : m_window(window), m_context(context) {}
    ~CScopedWindowContext() { Close(); }
    CScopedWindowContext(const CScopedWindowContext&) = delete;
    CScopedWindowContext& operator=(const CScopedWindowContext&) = delete;
    CScopedWindowContext(CScopedWindowContext&& other) noexcept
        : m_window(other.m_window), m_context(other.m_context) {
        other.m_context = nullptr;
    }
    CScopedWindowContext& operator=(CScopedWindowContext&& other) noexcept {
        if (this != &other) {
            Close();
            m_window = other.m_window;
            m_context = other.m_context;
            other.m_context = nullptr;
        }
        return *this;
    }

    bool IsValid() const { return m_context != nullptr; }
    explicit operator bool() const { return IsValid(); }
    // Borrowed: valid while this owner holds it.
    HDC Get() const { return m_context; }
    void Close() {
        if (m_context) ReleaseDC(m_window, m_context);
        m_context = nullptr;
    }

private:
    HWND m_window = nullptr;
    HDC m_context = nullptr;
};

// An object selected into a device context for as long as the guard lives;
// then the object it replaced is selected again. DeleteObject refuses an
// object a context still has selected, so the guard is made after the owners
// of the context and the object and ends before them. A selection that
// failed has nothing to put back.
class CScopedSelection {
public:
    CScopedSelection(HDC context, HGDIOBJ object) : m_context(context), m_previous(SelectObject(context, object)) {}
    ~CScopedSelection() {
        if (m_previous) SelectObject(m_context, m_previous);
    }
    CScopedSelection(const CScopedSelection&) = delete;
    CScopedSelection& operator=(const CScopedSelection&) = delete;

private:
    HDC m_context;
    HGDIOBJ m_previous;
};

// A process-thread attribute list with room for `count` attributes; deleted on
// every path once it was initialised.
class CProcThreadAttributeList {
public:
    explicit CProcThreadAttributeList(DWORD count) {
        SIZE_T bytes = 0;
        InitializeProcThreadAttributeList(nullptr, count, 0, &bytes);
        m_memory = new (std::nothrow) char[bytes];
        if (m_memory && InitializeProcThreadAttributeList(Get(), count, 0, &bytes)) m_initialised = true;
    }
    ~CProcThreadAttributeList() {
        if (m_initialised) DeleteProcThreadAttributeList(Get());
        delete[] m_memory;
    }
    CProcThreadAttributeList(const CProcThreadAttributeList&) = delete;
    CProcThreadAttributeList& operator=(const CProcThreadAttributeList&) = delete;

    bool IsValid() const { return m_initialised; }
    // Borrowed: valid while this owner lives.
    LPPROC_THREAD_ATTRIBUTE_LIST Get() const { return reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(m_memory); }

private:
    char* m_memory = nullptr;
    bool m_initialised = false;
};
