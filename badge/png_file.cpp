/*
 * Saves 32-bit pixels as a PNG file through GDI+: the installed encoders are searched for the PNG
 * MIME type, then the caller's pixels are wrapped in a GDI+ bitmap and saved to the path. The
 * result is the GDI+ status, or kNoPngEncoder.
 */
#include "badge/png_file.h"

#include <new>

#include "badge/gdiplus_api.h"

namespace {

namespace gdip = Gdiplus::DllExports;

bool FindPngEncoder(CLSID& encoder) {
    UINT count = 0, size = 0;
    // GDI+ first reports the count and the byte size of the codec list, because the ImageCodecInfo
    // records and their strings share one block.
    if (gdip::GdipGetImageEncodersSize(&count, &size) != Gdiplus::Ok || size == 0) return false;
    auto* buffer = new (std::nothrow) unsigned char[size];
    if (!buffer) return false;
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer);
    bool found = false;
    if (gdip::GdipGetImageEncoders(count, size, codecs) == Gdiplus::Ok) {
        for (UINT i = 0; i < count && !found; ++i) {
            if (codecs[i].MimeType && lstrcmpW(codecs[i].MimeType, L"image/png") == 0) {
                encoder = codecs[i].Clsid;
                found = true;
            }
        }
    }
    delete[] buffer;
    return found;
}

}  // namespace

int SavePixelsToPngFile(const uint32_t* pixels, int32_t width, int32_t height, const wchar_t* path) {
    CLSID encoder;
    if (!FindPngEncoder(encoder)) return kNoPngEncoder;
    Gdiplus::GpBitmap* image = nullptr;
    // GDI+ only reads the pixels of a bitmap it is given for a save
    Gdiplus::GpStatus status = gdip::GdipCreateBitmapFromScan0(
        width, height, width * 4, PixelFormat32bppRGB, reinterpret_cast<BYTE*>(const_cast<uint32_t*>(pixels)), &image);
    // A failed creation skips the save, and its status is what is returned.
    if (status == Gdiplus::Ok) status = gdip::GdipSaveImageToFile(image, path, &encoder, nullptr);
    if (image) gdip::GdipDisposeImage(image);
    // Ok is 0, so a saved file gives 0, and -1 lies outside the status values.
    return static_cast<int>(status);
}
