#pragma once
// The module of the last request stays loaded, under the path it was loaded
// by, when its format asks to keep it (a VST 2 shell, whose sub-plug-ins are
// asked for one request each; a VST3 or CLAP module, whose classes or plug-ins
// are) or when it was itself taken from the cache. The module and its path
// are private to module_cache.cpp and always set and emptied together.
#include <windows.h>

#include "toolkit/scoped_handle.h"
#include "toolkit/shared_text.h"

// A format's last call into a held module before it is freed (VST3's ExitDll,
// CLAP's deinit); null when the format has none.
using ModuleFarewell = void (*)(HMODULE module);

// Holds `module` under `path` from now on; `farewell` runs before it is freed.
void KeepModuleCached(CScopedModule module, const CWideString& path, ModuleFarewell farewell = nullptr);
// Frees a held module with its two progress lines; nothing when none is held.
// A module whose threads still run is kept loaded instead, with a line that
// says so in place of the second (server/module_release.h).
void FreeCachedModule();

// The module a request's path names, with its progress line: the held one
// ("Re-using previous library instance...", `reused` set), or else loaded now
// ("Loading library...") into `loaded` after any held module is freed, with
// the crash filter put back around the load, since DllMain code runs in it.
// Null with pipe_protocol::kLoadFailed and the system's code in `error` when
// the module cannot be loaded.
HMODULE TakeRequestedModule(const CWideString& path, bool& reused, CScopedModule& loaded, CWideString& error);
