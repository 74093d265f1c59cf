#include "probe/vst3/vst3_text.h"

#include <windows.h>

#include <cstdint>

namespace {

CWideString EmptyText() {
    CWideString text;
    text.Assign(L"", 0);
    return text;
}

}  // namespace

CWideString ReadPluginBytes(const char* bytes, size_t capacity) {
    size_t length = 0;
    while (bytes && length < capacity && bytes[length] != 0) ++length;
    if (length == 0) return EmptyText();
    const int count = static_cast<int>(length);
    CWideString text;
    const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes, count, nullptr, 0);
    if (units > 0) {
        wchar_t* out = text.Reserve(units);
        if (!out) return EmptyText();
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes, count, out, units);
        out[units] = 0;
        return text;
    }
    wchar_t* out = text.Reserve(count);
    if (!out) return EmptyText();
    for (int i = 0; i < count; ++i) out[i] = static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]));
    out[count] = 0;
    return text;
}

CWideString ReadPluginUnits(const char16_t* units, size_t capacity) {
    size_t length = 0;
    while (units && length < capacity && units[length] != 0) ++length;
    if (length == 0) return EmptyText();
    static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows texts are UTF-16");
    CWideString text;
    wchar_t* out = text.Reserve(static_cast<int32_t>(length));
    if (!out) return EmptyText();
    for (size_t i = 0; i < length; ++i) out[i] = static_cast<wchar_t>(units[i]);
    out[length] = 0;
    return text;
}
