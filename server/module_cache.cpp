#include "server/module_cache.h"

#include <utility>

#include "crash/crash_dump.h"
#include "server/loader_faults.h"
#include "server/module_programs.h"
#include "server/module_release.h"
#include "server/module_threads.h"
#include "toolkit/format.h"
#include "toolkit/log_channel.h"
#include "toolkit/pipe_protocol.h"

namespace {

CScopedModule g_cachedModule;
CWideString g_cachedModulePath;
ModuleFarewell g_cachedModuleFarewell = nullptr;

// True when `path` names the held module (compared exactly, as it was sent).
bool IsCachedModule(const CWideString& path) {
    return !g_cachedModulePath.IsEmpty() && g_cachedModulePath.Equals(path);
}

}  // namespace

void KeepModuleCached(CScopedModule module, const CWideString& path, ModuleFarewell farewell) {
    g_cachedModule = std::move(module);
    g_cachedModulePath = path;
    g_cachedModuleFarewell = farewell;
}

void FreeCachedModule() {
    if (!g_cachedModule) return;
    LogInfo(L"Freeing cached library...\n");
    if (g_cachedModuleFarewell) {
        g_cachedModuleFarewell(g_cachedModule.Get());
        g_cachedModuleFarewell = nullptr;
        InstallCrashDumpFilter();  // the module's own code ran
    }
    SModuleLeftovers left;
    const bool freed = ReleaseModule(g_cachedModule, left);
    // this is the answer to another request (or the server's stop): the
    // lines name the module, and for threads the host ends the server after
    // the answer
    if (left.programs > 0) LogInfo(L"" PIPE_PROTOCOL_PROGRAMS_ENDED "%i\n", left.programs);
    if (left.windows > 0) LogInfo(L"Closed %i window(s) the previous library left open\n", left.windows);
    if (left.threadWindows > 0)
        LogInfo(L"Closed %i window(s) the previous library's own threads left open\n", left.threadWindows);
    if (!left.stubbornWindow.IsEmpty())
        LogInfo(L"A window the previous library's own thread made would not close: '%s'\n", left.stubbornWindow);
    if (!left.farewellFault.IsEmpty())
        LogInfo(L"The previous library's farewell code (DllMain) faulted as it was freed: %s\n", left.farewellFault);
    if (freed)
        LogInfo(L"Freed\n");
    else
        LogInfo(L"" PIPE_PROTOCOL_CACHED_THREADS_LEFT "%s' (%i, started at %s)\n", g_cachedModulePath, left.threads,
                left.threadPlaces);
    g_cachedModulePath.Release();
}

HMODULE TakeRequestedModule(const CWideString& path, bool& reused, CScopedModule& loaded, CWideString& error) {
    reused = IsCachedModule(path);
    if (reused) {
        LogInfo(L"Re-using previous library instance...\n");
        return g_cachedModule.Get();
    }
    FreeCachedModule();
    LogInfo(L"Loading library...\n");
    InstallCrashDumpFilter();  // the freed module's DllMain ran; the new one's is about to
    NoteThreadsBeforeLoad();
    NoteProgramsBeforeLoad();
    CLoaderFaultWatch watch;
    loaded.Reset(LoadLibraryExW(path.Text() ? path.Text() : L"", nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    const DWORD loadError = GetLastError();
    InstallCrashDumpFilter();  // the module's DllMain ran
    // the loader caught a fault of its start-up code and gave up the module:
    // a crash of the module, as any fault in its code
    if (!loaded && watch.Faulted()) {
        LogWarning(L"" PIPE_PROTOCOL_STARTUP_FAULT "%s\n", watch.Description());
        watch.CrashInStartupCode();
    }
    if (!loaded) error = Format(L"" PIPE_PROTOCOL_LOAD_FAILED "%i", static_cast<int>(loadError));
    return loaded.Get();
}
