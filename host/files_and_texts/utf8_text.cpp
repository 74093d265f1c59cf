#include "host/files_and_texts/utf8_text.h"

#include <windows.h>

namespace heliodrum {

std::string ToUtf8(const std::wstring& text) {
    if (text.empty()) return std::string();
    const int length = static_cast<int>(text.size());
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return std::string();
    std::string utf8(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), length, &utf8[0], bytes, nullptr, nullptr);
    return utf8;
}

std::wstring FromUtf8(const std::string& text) {
    if (text.empty()) return std::wstring();
    const int length = static_cast<int>(text.size());
    const int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    if (units <= 0) return std::wstring();
    std::wstring wide(static_cast<size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), length, &wide[0], units);
    return wide;
}

std::wstring FoldCase(const std::wstring& text) {
    std::wstring folded = text;
    bool onlyAscii = true;
    for (wchar_t& unit : folded) {
        if (unit >= L'A' && unit <= L'Z') unit = static_cast<wchar_t>(unit - L'A' + L'a');
        onlyAscii &= unit < 0x80;
    }
    if (onlyAscii) return folded;
    // file names match whatever the case of their letters, not only of A to Z,
    // and whatever the user's language: folded without a locale's own rules
    const int length = static_cast<int>(text.size());
    std::wstring lower(text.size(), L'\0');
    if (LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, text.data(), length, &lower[0], length, nullptr, nullptr,
                      0) == length)
        return lower;
    return folded;
}

}  // namespace heliodrum
