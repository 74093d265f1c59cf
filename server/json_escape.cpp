#include "server/json_escape.h"

#include "toolkit/format.h"

CWideString JsonEscape(const CWideString& text) {
    CWideString escaped;
    if (text.IsEmpty()) {
        escaped.Assign(L"", 0);
        return escaped;
    }
    const wchar_t* units = text.Text();
    for (int32_t i = 0, length = text.GetLength(); i < length; ++i) {
        const wchar_t unit = units[i];
        const wchar_t* replacement = nullptr;
        switch (unit) {
            case L'"': replacement = L"\\\""; break;
            case L'\\': replacement = L"\\\\"; break;
            case L'/': replacement = L"\\/"; break;
            case L'\b': replacement = L"\\b"; break;
            case L'\f': replacement = L"\\f"; break;
            case L'\n': replacement = L"\\n"; break;
            case L'\r': replacement = L"\\r"; break;
            case L'\t': replacement = L"\\t"; break;
            default: break;
        }
        if (replacement) {
            escaped.Insert(-1, replacement, -1);
        } else if (unit >= 0x20 && unit <= 0x7E) {
            escaped.Insert(-1, &unit, 1);
        } else {
            const CWideString code = Format(L"\\u%.4x", static_cast<unsigned>(unit));
            escaped.Insert(-1, code.Text(), -1);
        }
    }
    return escaped;
}
