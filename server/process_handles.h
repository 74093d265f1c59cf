#pragma once
#include <windows.h>

// The server's two pipe ends and its GDI+ token, settled at start-up.
extern HANDLE g_inputHandle;   // request pipe; null: no request loop
extern HANDLE g_outputHandle;  // where the prompt and every line go
extern ULONG_PTR g_gdiplusToken;

// Plug-ins run in this process and can read its command line, which names the
// pipe handles by value. Gives `handle` a new value (not inheritable) and
// retires the old one, so a plug-in's thread cannot write lines into the
// server's answers through the value it read. Returns the new handle, or
// `handle` itself when it cannot be moved.
HANDLE MoveHandleOutOfReach(HANDLE handle);
