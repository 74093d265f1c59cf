#pragma once
// The one way a plug-in module is let go once its plug-in was closed: the
// programs it started are ended (module_programs.h), the windows it left on
// the server's thread are destroyed and those on threads of its own asked to
// close (module_windows.h), then it is freed unless threads it started still
// run (module_threads.h),
// in which case it stays loaded for the rest of the server's life. Callers
// say what was left in the lines of their own answer.
#include <cstdint>

#include "toolkit/scoped_handle.h"
#include "toolkit/shared_text.h"

struct SModuleLeftovers {
    int32_t programs = 0;  // started since its load, ended (module_programs.h)
    int32_t windows = 0;  // destroyed before the module went
    // top-level windows on threads it started: asked to close before it went
    int32_t threadWindows = 0;
    // the title of one of them that would not close; absent: all closed
    CWideString stubbornWindow;
    int32_t threads = 0;  // still running: the module stays loaded
    CWideString threadPlaces;  // where the first few threads began
    // A fault of its farewell code (DllMain) as it was freed, which the
    // loader swallowed: "access violation at plug.dll+0x1A2B"; absent: none.
    CWideString farewellFault;
};

// Lets `module` go as above (released from `module`, never freed, when
// threads remain). True when it was freed.
bool ReleaseModule(CScopedModule& module, SModuleLeftovers& left);
