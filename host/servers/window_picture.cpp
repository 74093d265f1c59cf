#include "host/servers/window_picture.h"

#include <cstdint>
#include <mutex>

#include "badge/gdiplus_api.h"
#include "badge/gdiplus_session.h"
#include "badge/png_file.h"
#include "host/files_and_texts/utf8_text.h"
#include "toolkit/scoped_handle.h"

namespace heliodrum {

namespace {

// Larger windows than this are not pictured (a damaged rectangle, not a dialog).
constexpr LONG kMostPictureSide = 8192;

// GDI+ for the time of one picture. Workers of the pool may look at hung
// servers at the same time; startup and shutdown are kept apart from each other.
std::mutex g_gdiplusLock;

// Without a window manager (Wine on a bare X server, as in the test session)
// nobody draws a window's frame and title bar: the screen shows black there.
// When the whole band above the client area is black, the frame is drawn the
// way the system draws a classic one, so that the picture shows the title as a
// person at a desktop sees it. Nothing is asked of the window itself.
void DrawMissingFrame(HWND window, HDC picture, const uint32_t* pixels, LONG left, LONG top, LONG width,
                      LONG height) {
    POINT client{0, 0};
    RECT inside;
    if (!ClientToScreen(window, &client) || !GetClientRect(window, &inside)) return;
    const LONG border = client.x - left, captionBottom = client.y - top;
    if (border < 0 || captionBottom <= border || captionBottom >= height) return;
    for (LONG row = 0; row < captionBottom; ++row)
        for (LONG column = 0; column < width; ++column)
            if ((pixels[row * width + column] & 0xFFFFFF) != 0) return;
    RECT whole{0, 0, width, height};
    // the sides and bottom of the frame, then the title bar over them
    const RECT clientPart{border, captionBottom, border + inside.right, captionBottom + inside.bottom};
    const CScopedRegion frame(CreateRectRgnIndirect(&whole));
    const CScopedRegion clientRegion(CreateRectRgnIndirect(&clientPart));
    if (frame && clientRegion && CombineRgn(frame.Get(), frame.Get(), clientRegion.Get(), RGN_DIFF) != ERROR)
        FillRgn(picture, frame.Get(), GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(picture, &whole, EDGE_RAISED, BF_RECT);
    RECT caption{border, border, width - border, captionBottom - 1};
    DrawCaption(window, picture, &caption, DC_ACTIVE | DC_TEXT | DC_GRADIENT);
}

// Writes 32-bit pixels, top row first, as a PNG file.
bool SavePixelsAsPng(void* pixels, LONG width, LONG height, const std::wstring& path, std::string& problem) {
    const std::lock_guard<std::mutex> hold(g_gdiplusLock);
    const CGdiplusSession gdiplus;
    const int status = gdiplus.IsStarted()
                           ? SavePixelsToPngFile(static_cast<const uint32_t*>(pixels), width, height, path.c_str())
                           : kNoPngEncoder;
    if (status == kNoPngEncoder) {
        problem = "GDI+ offers no PNG encoder";
        return false;
    }
    if (status != Gdiplus::Ok) {
        problem = "GDI+ could not write " + ToUtf8(path) + " (status " + std::to_string(status) + ")";
        return false;
    }
    return true;
}

}  // namespace

bool SaveWindowPicture(HWND window, const std::wstring& path, std::string& problem) {
    RECT rect;
    if (!GetWindowRect(window, &rect)) {
        problem = "the window has no rectangle (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    // only what lies on the screen can be copied
    const LONG screenLeft = GetSystemMetrics(SM_XVIRTUALSCREEN), screenTop = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const LONG screenRight = screenLeft + GetSystemMetrics(SM_CXVIRTUALSCREEN);
    const LONG screenBottom = screenTop + GetSystemMetrics(SM_CYVIRTUALSCREEN);
    const LONG left = rect.left > screenLeft ? rect.left : screenLeft;
    const LONG top = rect.top > screenTop ? rect.top : screenTop;
    const LONG width = (rect.right < screenRight ? rect.right : screenRight) - left;
    const LONG height = (rect.bottom < screenBottom ? rect.bottom : screenBottom) - top;
    if (width <= 0 || height <= 0 || width > kMostPictureSide || height > kMostPictureSide) {
        problem = "the window shows " + std::to_string(width > 0 ? width : 0) + " x " +
                  std::to_string(height > 0 ? height : 0) + " pixels on the screen";
        return false;
    }

    const CScopedScreenContext screen(GetDC(nullptr));
    if (!screen) {
        problem = "no screen to copy from";
        return false;
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top row first, as GDI+ takes it
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* pixels = nullptr;
    const CScopedBitmap bitmap(CreateDIBSection(screen.Get(), &info, DIB_RGB_COLORS, &pixels, nullptr, 0));
    const CScopedDeviceContext memory(CreateCompatibleDC(screen.Get()));
    if (!bitmap || !pixels || !memory) {
        problem = "no bitmap of " + std::to_string(width) + " x " + std::to_string(height) + " pixels";
        return false;
    }
    // The screen, not PrintWindow: a hung window would not paint into our
    // context, and the screen shows what a person would see.
    BOOL copied = FALSE;
    {
        const CScopedSelection selected(memory.Get(), bitmap.Get());
        copied = BitBlt(memory.Get(), 0, 0, width, height, screen.Get(), left, top, SRCCOPY | CAPTUREBLT);
        if (copied)
            DrawMissingFrame(window, memory.Get(), static_cast<const uint32_t*>(pixels), left, top, width, height);
    }
    GdiFlush();
    if (!copied) {
        problem = "copying from the screen failed (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    return SavePixelsAsPng(pixels, width, height, path, problem);
}

}  // namespace heliodrum
