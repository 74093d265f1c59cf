/*
 * Writes a frame's pixels as a PNG file through a GDI+ session held only for this call, and puts
 * the reason in `problem` when it fails.
 */
#include "probe/check/editor_picture.h"

#include "badge/gdiplus_session.h"
#include "badge/png_file.h"
#include "toolkit/format.h"

bool SavePixelsAsPng(const CFramePixels& pixels, const wchar_t* path, CWideString& problem) {
    const CGdiplusSession gdiplus;
    // A GDI+ that did not start is reported the same way as a missing encoder.
    const int status =
        gdiplus.IsStarted() ? SavePixelsToPngFile(pixels.Data(), pixels.Width(), pixels.Height(), path) : kNoPngEncoder;
    if (status == kNoPngEncoder) {
        problem = CWideString::From(L"GDI+ offers no PNG encoder");
        return false;
    }
    if (status != Gdiplus::Ok) {
        problem = Format(L"the picture could not be written to %s (GDI+ status %i)", path, status);
        return false;
    }
    return true;
}
