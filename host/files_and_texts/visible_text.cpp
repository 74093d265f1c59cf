#include "host/files_and_texts/visible_text.h"

#include <cstdint>
#include <cstdio>

#include "host/files_and_texts/utf8_text.h"

namespace heliodrum {

namespace {

bool IsBidiControl(uint32_t code) { return (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069); }

}  // namespace

std::string VisibleControls(const std::string& text, bool keepLineFeeds) {
    std::string shown;
    shown.reserve(text.size());
    char escape[12];
    for (size_t at = 0; at < text.size();) {
        uint32_t code = 0;
        const size_t length = DecodeUtf8At(text, at, code);
        if (length == 0) {
            std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned char>(text[at]));
            shown += escape;
            ++at;
            continue;
        }
        const bool kept = code == '\t' || (keepLineFeeds && code == '\n');
        if (!kept && (code < 0x20 || (code >= 0x7F && code <= 0x9F))) {
            std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned>(code));
            shown += escape;
        } else if (IsBidiControl(code)) {
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(code));
            shown += escape;
        } else {
            shown.append(text, at, length);
        }
        at += length;
    }
    return shown;
}

}  // namespace heliodrum
