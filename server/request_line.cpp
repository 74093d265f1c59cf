#include "server/request_line.h"

#include "toolkit/pipe_protocol.h"

CNarrowString ExtractRequestLine(char (&buffer)[kRequestBufferBytes], int32_t bytesRead) {
    if (bytesRead < 0) bytesRead = 0;
    if (bytesRead > kRequestReadBytes) bytesRead = kRequestReadBytes;
    buffer[bytesRead] = 0;
    for (int32_t i = 0; i < bytesRead; ++i) {
        if (buffer[i] == '\n') {
            buffer[i] = 0;
            break;
        }
    }
    CNarrowString line = CNarrowString::From(buffer);
    if (line.IsAbsent()) line.Assign("", 0);
    return line;
}

namespace {

// Moves `text` past `prefix` when it begins with it.
bool SkipPrefix(const wchar_t*& text, int32_t& length, const char* prefix) {
    int32_t same = 0;
    while (prefix[same] && same < length && text[same] == static_cast<wchar_t>(prefix[same])) ++same;
    if (prefix[same]) return false;
    text += same;
    length -= same;
    return true;
}

}  // namespace

SScanRequest SplitScanRequest(const CWideString& request) {
    SScanRequest parts;
    parts.text = request;
    const wchar_t* text = request.Text();
    int32_t length = request.GetLength();
    if (SkipPrefix(text, length, pipe_protocol::kPresetsPrefix)) {
        parts.presets = true;
    } else if (SkipPrefix(text, length, pipe_protocol::kCheckPrefix)) {
        parts.check = true;
    } else if (SkipPrefix(text, length, pipe_protocol::kCheckEditorPrefix)) {
        // the picture's path runs to the next "|", which no path holds; a
        // check without one is a check without its editor
        int32_t end = 0;
        while (end < length && text[end] != static_cast<wchar_t>(pipe_protocol::kCheckFieldSeparator)) ++end;
        parts.check = true;
        if (end > 0 && end < length) parts.picturePath.Assign(text, end);
        text += end < length ? end + 1 : end;
        length -= end < length ? end + 1 : end;
    }
    int32_t separator = 0;
    while (separator < length && text[separator] != static_cast<wchar_t>(pipe_protocol::kSubIdSeparator)) ++separator;
    parts.path.Assign(text, separator);
    if (separator < length) {
        parts.hasSubId = true;
        parts.subIdText.Assign(text + separator + 1, length - separator - 1);
    }
    parts.format = FormatOfModulePath(parts.path);
    return parts;
}
