#pragma once
// The test plug-ins' editor window: a child of the host's window that paints
// its look (test_editor_look.h) over every pixel.
#include <windows.h>

#include "tests/plugins/test_editor_look.h"

// Opens the window under `parent`, shown at once when `visible` (a VST3 view
// is shown when attached; a CLAP editor waits for show). Its class is the
// module's own while a window of it lives, so that nothing of it is left once
// the host frees the module; `look` must outlive the window.
HWND OpenTestEditorWindow(HWND parent, const wchar_t* windowClass, const wchar_t* title, int width, int height,
                          bool visible, const STestEditorLook* look);
// Destroys the window, and its class once no other window of it lives.
void CloseTestEditorWindow(HWND window, const wchar_t* windowClass);
