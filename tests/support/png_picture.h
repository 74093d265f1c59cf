#pragma once
// A PNG file's pixels, read through GDI+, for tests that look at pictures the
// system took: its size, and the colour at a point.
#include <cstdint>
#include <string>
#include <vector>

namespace heliodrum_test {

struct SPicture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // 0xAARRGGBB, top row first

    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x] & 0xFFFFFFu; }
    // How many colours it holds, counted up to `most`.
    size_t Colours(size_t most = 16) const;
};

// False when the file is missing or no PNG picture GDI+ can read.
bool ReadPngPicture(const std::wstring& path, SPicture& picture);

// Whether the file begins with the PNG signature.
bool HasPngSignature(const std::wstring& path);

}  // namespace heliodrum_test
