#include "server/plugin_format.h"

#include "toolkit/pipe_protocol.h"

namespace {

bool EndsWithIgnoringCase(const CWideString& text, const char* suffix) {
    int32_t suffixLength = 0;
    while (suffix[suffixLength]) ++suffixLength;
    const int32_t length = text.GetLength();
    if (length < suffixLength) return false;
    const wchar_t* tail = text.Text() + length - suffixLength;
    for (int32_t i = 0; i < suffixLength; ++i) {
        wchar_t unit = tail[i];
        if (unit >= L'A' && unit <= L'Z') unit = static_cast<wchar_t>(unit - L'A' + L'a');
        if (unit != static_cast<wchar_t>(suffix[i])) return false;
    }
    return true;
}

}  // namespace

EPluginFormat FormatOfModulePath(const CWideString& path) {
    if (EndsWithIgnoringCase(path, pipe_protocol::kVst3Extension)) return EPluginFormat::kVst3;
    if (EndsWithIgnoringCase(path, pipe_protocol::kClapExtension)) return EPluginFormat::kClap;
    return EPluginFormat::kVst2;
}
