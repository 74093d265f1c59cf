// The scan server's entry point: start-up, the request (or display) loop, and
// an orderly stop when the host closes the request pipe.
#include <windows.h>
#include <shellapi.h>
#include <objbase.h>  // COM types GDI+ needs, left out by WIN32_LEAN_AND_MEAN
#include <ole2.h>
#include <gdiplus.h>

#include "badge/badge_window.h"
#include "crash/crash_dump.h"
#include "toolkit/log_channel.h"
#include "server/module_cache.h"
#include "server/platform_name.h"
#include "server/process_handles.h"
#include "server/request_loop.h"
#include "server/server_arguments.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    InitializeCriticalSection(&g_dumpLock);
    g_dumpName = CWideString::From(L"ScanServer");
    g_dumpName.Insert(-1, L"-", 1);
    g_dumpName.Insert(-1, kPlatformName, -1);
    InstallCrashDumpFilter();

    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    const SServerArguments arguments = ReadServerArguments(argv ? argc : 0, argv);
    if (!arguments.dumpFolder.IsEmpty()) g_dumpFolder = arguments.dumpFolder;
    LocalFree(argv);
    // this thread calls the plug-ins: its stack overflow must leave room for
    // the filter; the dump itself is written by a thread of its own, needed
    // only when there is a folder to write to
    ReserveStackForOverflowHandling();
    if (!g_dumpFolder.IsEmpty()) StartCrashDumpWriter();

    Gdiplus::GdiplusStartupInput gdiplusInput;  // version 1, no callback, nothing suppressed
    Gdiplus::GdiplusStartup(&g_gdiplusToken, &gdiplusInput, nullptr);

    // Every host has COM ready, in a single-threaded apartment with OLE, on the
    // thread that loads and calls plug-ins, and plug-ins count on it: one that
    // creates a COM object in its entry point without initialising COM itself
    // would get an error it never checks. This is that thread. A failure is
    // not fatal: plug-ins that need no COM still scan.
    const bool oleReady = SUCCEEDED(OleInitialize(nullptr));

    g_inputHandle = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(arguments.inputHandle));
    g_outputHandle = arguments.outputHandle != 0
                         ? reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(arguments.outputHandle))
                         : GetStdHandle(STD_OUTPUT_HANDLE);
    if (arguments.outputHandle != 0) g_outputHandle = MoveHandleOutOfReach(g_outputHandle);

    CreateBadgeWindow(instance, reinterpret_cast<HWND>(static_cast<ULONG_PTR>(arguments.ownerWindow)));
    LogInfo(L"Heliodrum Plugin Scan Server (%s)\n", kPlatformName);

    if (arguments.inputHandle != 0)
        RunRequestLoop();
    else
        RunDisplayLoop();

    // the cached module's farewell may still use COM
    FreeCachedModule();
    if (oleReady) OleUninitialize();
    DestroyBadgeWindow();
    Gdiplus::GdiplusShutdown(g_gdiplusToken);
    return 0;
}
