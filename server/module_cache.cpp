#include "server/module_cache.h"

#include <utility>

#include "crash/crash_dump.h"
#include "toolkit/log_channel.h"

CScopedModule g_cachedModule;
CWideString g_cachedModulePath;

bool IsCachedModule(const CWideString& path) {
    return !g_cachedModulePath.IsEmpty() && g_cachedModulePath.Equals(path);
}

namespace {

ModuleFarewell g_cachedModuleFarewell = nullptr;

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
    g_cachedModule.Close();
    g_cachedModulePath.Release();
    LogInfo(L"Freed\n");
}
