#pragma once
// Pixels saved as a PNG file, through GDI+ (which the server starts for its
// badge, and which is started again here for the time of the save).
#include "probe/check/editor_frame.h"
#include "toolkit/shared_text.h"

bool SavePixelsAsPng(const CFramePixels& pixels, const wchar_t* path, CWideString& problem);
