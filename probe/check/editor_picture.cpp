#include "probe/check/editor_picture.h"

#include "badge/gdiplus_session.h"
#include "toolkit/format.h"
#include "toolkit/heap.h"

namespace {

namespace gdip = Gdiplus::DllExports;

bool FindPngEncoder(CLSID& encoder) {
    UINT count = 0, size = 0;
    if (gdip::GdipGetImageEncodersSize(&count, &size) != Gdiplus::Ok || size == 0) return false;
    auto* codecs = static_cast<Gdiplus::ImageCodecInfo*>(HeapAllocate(size));
    if (!codecs) return false;
    bool found = false;
    if (gdip::GdipGetImageEncoders(count, size, codecs) == Gdiplus::Ok) {
        for (UINT i = 0; i < count && !found; ++i) {
            if (codecs[i].MimeType && lstrcmpW(codecs[i].MimeType, L"image/png") == 0) {
                encoder = codecs[i].Clsid;
                found = true;
            }
        }
    }
    HeapRelease(codecs);
    return found;
}

}  // namespace

bool SavePixelsAsPng(const CFramePixels& pixels, const wchar_t* path, CWideString& problem) {
    const CGdiplusSession gdiplus;
    CLSID encoder;
    if (!gdiplus.IsStarted() || !FindPngEncoder(encoder)) {
        problem = CWideString::From(L"GDI+ offers no PNG encoder");
        return false;
    }
    Gdiplus::GpBitmap* image = nullptr;
    // GDI+ only reads the pixels of a bitmap it is given for a save
    Gdiplus::GpStatus status =
        gdip::GdipCreateBitmapFromScan0(pixels.Width(), pixels.Height(), pixels.Width() * 4, PixelFormat32bppRGB,
                                        reinterpret_cast<BYTE*>(const_cast<uint32_t*>(pixels.Data())), &image);
    if (status == Gdiplus::Ok) status = gdip::GdipSaveImageToFile(image, path, &encoder, nullptr);
    if (image) gdip::GdipDisposeImage(image);
    if (status != Gdiplus::Ok) {
        problem = Format(L"the picture could not be written to %s (GDI+ status %i)", path, static_cast<int>(status));
        return false;
    }
    return true;
}
