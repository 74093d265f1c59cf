#include "server/module_cache.h"

#include <utility>

#include "toolkit/log_channel.h"

CScopedModule g_cachedModule;
CWideString g_cachedModulePath;

bool IsCachedModule(const CWideString& path) {
    return !g_cachedModulePath.IsEmpty() && g_cachedModulePath.Equals(path);
}

void KeepModuleCached(CScopedModule module, const CWideString& path) {
    g_cachedModule = std::move(module);
    g_cachedModulePath = path;
}

void FreeCachedModule() {
    if (!g_cachedModule) return;
    LogInfo(L"Freeing cached library...\n");
    g_cachedModule.Close();
    g_cachedModulePath.Release();
    LogInfo(L"Freed\n");
}
