#pragma once
// Windows a plug-in module leaves on the server's thread. A window whose
// procedure lies in a module that is then freed crashes the server at the
// next message it gets (a timer, a broadcast), while another module is
// scanned: such windows are destroyed before their module is freed.
#include <windows.h>

#include <cstdint>

// Destroys the top-level windows of this thread whose window procedure lies
// in `module`'s image (their children go with them); how many there were.
int32_t DestroyWindowsOfModule(HMODULE module);
