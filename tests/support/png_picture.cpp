/*
 * Reads a PNG file's pixels into an SPicture through the flat GDI+ API and counts the distinct
 * colours it holds. ReadPngPicture checks the file's signature first, so a missing or non-PNG file
 * fails before GDI+ is started. It then starts a GDI+ session for this call alone, locks the whole
 * bitmap as 32-bit ARGB and copies it row by row into the picture.
 */
#include "tests/support/png_picture.h"

#include <cstring>
#include <fstream>
#include <set>

#include "badge/gdiplus_session.h"

namespace heliodrum_test {

// Alpha is masked off, so pixels that differ only in opacity count once. The scan stops as soon as
// `most` colours have been seen: a photograph with the default of 16 returns 16.
size_t SPicture::Colours(size_t most) const {
    std::set<uint32_t> seen;
    for (uint32_t pixel : pixels) {
        seen.insert(pixel & 0xFFFFFFu);
        if (seen.size() >= most) break;
    }
    return seen.size();
}

bool ReadPngPicture(const std::wstring& path, SPicture& picture) {
    if (!HasPngSignature(path)) return false;
    namespace gdip = Gdiplus::DllExports;
    // Declared before the bitmap, so the session outlives the GdipDisposeImage call below.
    const CGdiplusSession gdiplus;
    if (!gdiplus.IsStarted()) return false;
    Gdiplus::GpBitmap* bitmap = nullptr;
    if (gdip::GdipCreateBitmapFromFile(path.c_str(), &bitmap) != Gdiplus::Ok) return false;
    UINT width = 0, height = 0;
    bool read = gdip::GdipGetImageWidth(bitmap, &width) == Gdiplus::Ok &&
                gdip::GdipGetImageHeight(bitmap, &height) == Gdiplus::Ok && width > 0 && height > 0;
    if (read) {
        picture.width = static_cast<int>(width);
        picture.height = static_cast<int>(height);
        // Sized before the lock, so each row's memcpy writes into storage the vector already owns.
        picture.pixels.assign(static_cast<size_t>(width) * height, 0);
        Gdiplus::Rect all(0, 0, static_cast<INT>(width), static_cast<INT>(height));
        Gdiplus::BitmapData data{};
        read = gdip::GdipBitmapLockBits(bitmap, &all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) ==
               Gdiplus::Ok;
        if (read) {
            // Rows are copied one by one because Stride need not equal width * 4 and may be
            // negative. The ptrdiff_t cast keeps that offset signed. A width of 3 copies 12 bytes
            // per row.
            for (UINT row = 0; row < height; ++row)
                std::memcpy(&picture.pixels[static_cast<size_t>(row) * width],
                            static_cast<const uint8_t*>(data.Scan0) + static_cast<ptrdiff_t>(row) * data.Stride,
                            width * sizeof(uint32_t));
            gdip::GdipBitmapUnlockBits(bitmap, &data);
        }
    }
    // Reached on both the success and the failure path once the bitmap exists.
    gdip::GdipDisposeImage(bitmap);
    return read;
}

bool HasPngSignature(const std::wstring& path) {
    std::ifstream file(path.c_str(), std::ios::binary);
    char head[8] = {};
    file.read(head, sizeof head);
    // gcount must be 8, so a missing file or one shorter than the signature gives false.
    return file.gcount() == 8 && std::memcmp(head, "\x89PNG\r\n\x1a\n", 8) == 0;
}

}  // namespace heliodrum_test
