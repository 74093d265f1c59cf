#pragma once
// 32-bit pixels, top row first, saved as a PNG file through GDI+: the
// server's pictures of plug-in editors and the scanner's of hung windows.
// GDI+ must be started (gdiplus_session.h).
#include <cstdint>

// What became of the save: the GDI+ status (0, Gdiplus::Ok, when saved), or
// kNoPngEncoder when GDI+ offers none.
constexpr int kNoPngEncoder = -1;
int SavePixelsToPngFile(const uint32_t* pixels, int32_t width, int32_t height, const wchar_t* path);
