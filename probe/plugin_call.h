#pragma once
// The one way into plug-in code, for every format: the crash filter is put back
// right before the call and again right after it. A plug-in may put a filter of
// its own in place (one that swallows faults or ends the process quietly) in
// any call; a fault in the next call, or in the server's own code after it,
// must still leave a dump and exit code 9.
//
// A fault inside the call skips the second installation; the code that guards
// such a call (CallGuarded) puts the filter back itself.
#include <type_traits>

#include "crash/crash_dump.h"

// Runs call() (plug-in code, and nothing of ours that could fault) between the
// two installations and returns what it returned.
template <typename TCall>
auto CallPluginCode(TCall call) {
    InstallCrashDumpFilter();
    if constexpr (std::is_void_v<decltype(call())>) {
        call();
        InstallCrashDumpFilter();
    } else {
        auto result = call();
        InstallCrashDumpFilter();
        return result;
    }
}
