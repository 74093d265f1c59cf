#pragma once
// The check effect's editor: a child window of the host's that paints a
// dark field with a light band and a frame, 320 x 200 pixels, then asks the
// host for 400 x 240 once open, as editors that know their size late do.
// Strict about the host's part: opened twice, closed unopened or given no
// window, it writes through null, so that a host mistake fails loudly.
// Built with FAULT_EDITOR_OPENGL it clears its window with OpenGL instead,
// and does not open when the machine gives it no OpenGL context.
#include <windows.h>

#include "probe/vst2/vst_interface.h"

struct SCheckEditor {
    HWND window = nullptr;
    ERect rect = {0, 0, 200, 320};
    HWND leftBehind = nullptr;
    HGLRC gl = nullptr;  // the OpenGL editor's context
};

// What effEditGetRect answers.
VstIntPtr EditorGetRect(SCheckEditor& editor, void* ptr);
// effEditOpen and effEditClose; `host` is asked for the larger size.
VstIntPtr EditorOpen(SCheckEditor& editor, AEffect* effect, audioMasterCallback host, void* parent);
VstIntPtr EditorClose(SCheckEditor& editor);
