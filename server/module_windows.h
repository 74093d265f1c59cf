#pragma once
// Windows a plug-in module leaves on the server's thread. A window whose
// procedure lies in a module that is then freed crashes the server at the
// next message it gets (a timer, a broadcast), while another module is
// scanned: such windows are destroyed before their module is freed.
#include <windows.h>

#include <cstdint>

#include "toolkit/shared_text.h"

// Destroys the top-level windows of this thread whose window procedure lies
// in `module`'s image (their children go with them); how many there were.
int32_t DestroyWindowsOfModule(HMODULE module);

// Asks the top-level windows of the threads that began since the module was
// loaded to close (WM_CLOSE: a window can only be destroyed by its own
// thread), and waits a moment for them; how many there were. `stubborn`
// receives the title of one that is still there, absent when none is.
int32_t CloseWindowsOfThreadsSinceLoad(CWideString& stubborn);
